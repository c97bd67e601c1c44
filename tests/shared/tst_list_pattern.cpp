// The list pattern: the record model's row-by-row updates, the search proxy, the card grid that builds
// only the cards in view, the page loader's status rule, superseded fetches, paging and change-log
// updates against the devserver, and the saved-filter strip.
#include "test_main.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "core/json.h"
#include "shared/list/card_grid_view.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/components/generic_table.h"
#include "shared/local/disk_queue.h"
#include "shared/local/hive_service.h"
#include "core/detach.h"
#include "widgets/search/search_field_with_filter.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotask.h>

namespace {

boost::json::array rowsOf(const QString& ids, const QString& tag = QStringLiteral("a"))
{
    boost::json::array rows;
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows.push_back(boost::json::object{{"id", id.toInt()}, {"name", (tag + id).toStdString()}});
    return rows;
}

// "first,...,last" for rowsOf().
QString ids(int first, int last)
{
    QStringList out;
    for (int id = first; id <= last; ++id)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

QString keysOf(const QAbstractItemModel& model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.index(row, 0).data(RecordListModel::KeyRole).toString();
    return keys.join(QLatin1Char(','));
}

// The customer list's first page, and the two requests that fill it when it is not cached.
const QString customerPage = QStringLiteral("CustomerF0P1");
const QString fetchDataPath = QStringLiteral("api/fetchData");
const QString refetchPath = QStringLiteral("api/getDataForChangedModels");

// The change-log cursor as a signed-in client holds it: the server's time now, so only later changes count.
void startCursorAt(devserver::Store& store)
{
    QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"),
                                          boost::json::value(devserver::Store::timeText(store.stamp()).toStdString()),
                                          session::Work::now()));
}

// The list's page as the cache holds it now.
boost::json::value cachedPage(const QString& key)
{
    const auto entry = HiveService::shared(key);
    const auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr;
    return rows ? boost::json::value(*rows) : boost::json::value();
}

// Holds every store write from now on back on the disk thread, until release() or the end of the scope.
class DiskHold {
public:
    DiskHold()
    {
        (void)QtConcurrent::run(diskqueue::pool(), [gate = gate_] { gate->acquire(); });
    }
    ~DiskHold() { release(); }
    DiskHold(const DiskHold&) = delete;
    DiskHold& operator=(const DiskHold&) = delete;

    void release()
    {
        if (!std::exchange(released_, true))
            gate_->release();
    }

private:
    std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
    bool released_ = false;
};

// The registry of cached pages that syncs keep up to date.
boost::json::array registry()
{
    const auto stored = HiveService::shared(listModules);
    return stored && stored->is_array() ? stored->get_array() : boost::json::array();
}

bool isRegistered(const QString& key)
{
    const auto modules = registry();
    return std::any_of(modules.begin(), modules.end(), [&key](const auto& module) { return dataKeyOf(module) == key; });
}

// The ids of a list of rows, as texts.
QStringList idsOf(const boost::json::value& rows)
{
    QStringList out;
    if (rows.is_array())
        for (const auto& row : rows.get_array())
            out << json::textOf(row.at("id"));
    return out;
}

// A label card that shows the record's name.
CardGridView::Options labelGrid()
{
    return {
        .columnsForWidth = [](int width) { return std::clamp(width / 350, 1, 4); },
        .createCard = [](QWidget* parent) { return new QLabel(parent); },
        .bindCard = [](QWidget* card, const boost::json::object& record,
                       int) { static_cast<QLabel*>(card)->setText(json::textOf(record.at("name"))); },
    };
}

} // namespace

class TestListPattern : public QObject {
    Q_OBJECT

private slots:
    void model_updatesRowByRow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("same") << "1,2,3"
                              << "1,2,3";
        QTest::newRow("insert in the middle and at the end") << "1,3"
                                                             << "1,2,3,4";
        QTest::newRow("remove runs") << "1,2,3,4,5,6"
                                     << "2,5";
        QTest::newRow("move up and down") << "1,2,3,4"
                                          << "4,1,3,2";
        QTest::newRow("everything new") << "1,2"
                                        << "7,8,9";
        QTest::newRow("to empty") << "1,2"
                                  << "";
        QTest::newRow("from empty") << ""
                                    << "5,6";
    }
    void model_updatesRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        RecordListModel model;
        model.setRows(rowsOf(before));
        // A row kept across the update keeps its persistent index (scroll position and selection).
        const QStringList kept = [&] {
            QStringList out;
            for (const QString& id : before.split(',', Qt::SkipEmptyParts))
                if (after.split(',').contains(id))
                    out << id;
            return out;
        }();
        QPersistentModelIndex held = kept.isEmpty() ? QPersistentModelIndex()
                                                    : QPersistentModelIndex(model.index(model.rowOfKey(kept.first())));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(rowsOf(after, QStringLiteral("b")));
        QCOMPARE(keysOf(model), after);
        QCOMPARE(resets.count(), 0);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(json::textOf(model.record(row).at("name")), "b" + model.index(row).data().toString());
        if (held.isValid() || !kept.isEmpty()) {
            QVERIFY(held.isValid());
            QCOMPARE(held.data().toString(), kept.first());
        }
        QCOMPARE(changes.count(), kept.size()); // each kept record changed its name, once
    }

    void model_appendKeepsKeysUnique()
    {
        RecordListModel model;
        model.setRows(rowsOf("1,2,3"));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.appendRows(rowsOf("3,4", QStringLiteral("b")));
        QCOMPARE(keysOf(model), QStringLiteral("1,2,3,4"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(json::textOf(model.record(2).at("name")), QStringLiteral("b3"));
        // Rows without an id, or with one id twice, are kept apart.
        boost::json::array odd{boost::json::object{{"name", "x"}}, boost::json::object{{"id", 9}}, boost::json::object{{"id", 9}}};
        model.setRows(odd);
        QCOMPARE(model.rowCount(), 3);
    }

    // Changes by key touch the named rows alone; the rows after a removal or an insert are found under
    // their keys at their new places.
    void model_changesByKey()
    {
        RecordListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf("1,2,3,4,5,6"));
        QPersistentModelIndex six(model.index(5));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.removeKeys({"2", "3", "5", "9"});
        QCOMPARE(keysOf(model), QStringLiteral("1,4,6"));
        QCOMPARE(six.row(), 2);
        QCOMPARE(model.rowOfKey("6"), 2);
        model.insertRecord(1, boost::json::object{{"id", 7}, {"name", "new"}});
        QCOMPARE(keysOf(model), QStringLiteral("1,7,4,6"));
        QCOMPARE(model.rowOfKey("4"), 2);
        QCOMPARE(model.rowOfKey("6"), 3);
        QCOMPARE(model.rowOfKey("2"), -1);
        model.changeRecord(model.rowOfKey("4"), boost::json::object{{"id", 4}, {"name", "b4"}});
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toModelIndex().row(), 2);
        QCOMPARE(json::textOf(model.record(2).at("name")), QStringLiteral("b4"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(six.row(), 3);
    }

    void proxy_searchesLoadedRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("case-insensitive") << "organization_name"
                                          << "ACME"
                                          << "1";
        QTest::newRow("number as text") << "account_id"
                                        << "400"
                                        << "1,2,3";
        QTest::newRow("absent key never matches text") << "email"
                                                       << "a"
                                                       << "2";
        QTest::newRow("empty text shows all") << "email"
                                              << ""
                                              << "1,2,3";
        QTest::newRow("nothing") << "organization_name"
                                 << "zzz"
                                 << "";
    }
    void proxy_searchesLoadedRows()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        RecordListModel model;
        model.setRows(json::parse(std::string_view(R"([{"id":1,"organization_name":"Acme Plumbing","account_id":4001},
            {"id":2,"organization_name":"Blue","account_id":4002,"email":"a@b.c"},
            {"id":3,"account_id":4003,"email":null}])"))
                          .value()
                          .get_array());
        RecordSearchProxy proxy;
        proxy.setSourceModel(&model);
        proxy.setSearch(key, text);
        QCOMPARE(keysOf(proxy), shown);
        // New rows are searched too (a further page).
        model.appendRows(
            json::parse(std::string_view(R"([{"id":4,"organization_name":"acme two","email":"x@acme"}])")).value().get_array());
        if (text == QLatin1String("ACME"))
            QCOMPARE(keysOf(proxy), QStringLiteral("1,4"));
    }

    void grid_buildsOnlyCardsInView()
    {
        RecordListModel model;
        boost::json::array rows;
        for (int id = 1; id <= 10000; ++id)
            rows.push_back(boost::json::object{{"id", id}, {"name", "Customer " + std::to_string(id)}});
        model.setRows(rows);
        auto root = testsupport::makeRoot(QSize(1400, 800));
        auto* grid = new CardGridView(labelGrid());
        grid->setModel(&model);
        root->setHome(grid);
        testsupport::settle();
        QCOMPARE(grid->columnCount(), 4);
        const int visibleLines = grid->viewport()->height() / (grid->cardSize().height() + 8) + 2;
        QVERIFY2(grid->builtCards() <= visibleLines * 4, qPrintable(QString::number(grid->builtCards())));
        QCOMPARE(static_cast<QLabel*>(grid->cardAt(0))->text(), QStringLiteral("Customer 1"));
        // Scrolled to the end: the pool is reused for the last rows.
        const int pool = grid->builtCards();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QVERIFY(grid->cardAt(9999));
        QCOMPARE(static_cast<QLabel*>(grid->cardAt(9999))->text(), QStringLiteral("Customer 10000"));
        QVERIFY(grid->builtCards() <= pool + 4);
        // A narrower window: fewer columns.
        root->resize(700, 800);
        testsupport::settle();
        QCOMPARE(grid->columnCount(), 2);
        // Right to left: the first card sits at the right edge.
        grid->verticalScrollBar()->setValue(0);
        grid->setLayoutDirection(Qt::RightToLeft);
        grid->doLayout();
        QVERIFY(grid->cardAt(0)->geometry().right() > grid->viewport()->width() / 2);
    }

    void loader_statusRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<int>("rows");
        QTest::newRow("seeded page") << QString() << 0 << QByteArray() << false << 10;
        QTest::newRow("empty page") << "api/fetchData" << 200 << QByteArray(R"({"data":{"data":[]}})") << false << 0;
        QTest::newRow("another status: 300, empty") << "api/fetchData" << 500 << QByteArray(R"({"message":"x"})") << false << 0;
        QTest::newRow("not JSON: 300, empty") << "api/fetchData" << 200 << QByteArray("<html>") << false << 0;
        QTest::newRow("malformed change log: 400, error") << "api/checkUpdatesSince" << 200 << QByteArray(R"({"x":1})") << true << 0;
    }
    void loader_statusRule()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasError);
        QFETCH(int, rows);
        testsupport::World world;
        QVERIFY(world.ready());
        if (!path.isEmpty()) {
            // The change-log refetch fails too, so the list fetch answers.
            world.server().setOverride(QStringLiteral("api/getDataForChangedModels"), {.status = 500});
            world.server().setOverride(path, {.status = status, .body = body});
        }
        RecordListLoader loader({.model = QStringLiteral("Customer")});
        QSignalSpy changed(&loader, &RecordListLoader::changed);
        QVERIFY(loader.isLoading());
        QCoro::waitFor(loader.fetchData());
        QVERIFY(!loader.isLoading());
        QCOMPARE(loader.hasError(), hasError);
        QCOMPARE(loader.model()->rowCount(), rows);
        QCOMPARE(changed.count(), 1);
    }

    void loader_dropsSupersededFetch()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride(QStringLiteral("api/getDataForChangedModels"), {.status = 500});
        // The first fetch (saved filter 7) is answered late with one row; the second (saved filter 8) at once.
        world.server().setOverride(
            QStringLiteral("api/fetchData"),
            {.status = 200, .body = R"({"data":{"data":[{"id":70,"name":"late"}]}})", .delay = std::chrono::milliseconds(400)});
        RecordListLoader loader({.model = QStringLiteral("Ticket")});
        loader.setFilterId(QStringLiteral("7"));
        auto first = loader.fetchData();
        QTRY_COMPARE(world.server().requestsTo(QStringLiteral("api/fetchData")).size(), 1);
        world.server().setOverride(QStringLiteral("api/fetchData"),
                                   {.status = 200, .body = R"({"data":{"data":[{"id":80,"name":"latest"}]}})"});
        loader.setFilterId(QStringLiteral("8"));
        QCoro::waitFor(loader.fetchData());
        QCOMPARE(keysOf(*loader.model()), QStringLiteral("80"));
        QCoro::waitFor(std::move(first));
        QCOMPARE(keysOf(*loader.model()), QStringLiteral("80"));
    }

    void loader_pagesUntilAnEmptyPage()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        RecordListLoader loader({.model = QStringLiteral("Customer"), .paging = true});
        QCoro::waitFor(loader.fetchData());
        QCOMPARE(loader.model()->rowCount(), 10);
        QCOMPARE(loader.dataKey(loader.page()), QStringLiteral("CustomerF0P1"));
        for (int expected : {20, 30, 35}) {
            QCoro::waitFor(loader.loadMore());
            QCOMPARE(loader.model()->rowCount(), expected);
        }
        QVERIFY(!loader.atEnd());
        QCoro::waitFor(loader.loadMore()); // page 5 is empty
        QVERIFY(loader.atEnd());
        QCOMPARE(loader.page(), 4);
        world.server().clearRequests();
        QCoro::waitFor(loader.loadMore());
        QVERIFY(world.server().requests().isEmpty());
        // A refresh starts at page 1 again.
        QCoro::waitFor(loader.fetchData());
        QCOMPARE(loader.page(), 1);
        QCOMPARE(loader.model()->rowCount(), 10);
        QVERIFY(!loader.atEnd());

        // A refresh that keeps the rows takes no further page meanwhile (its rows would follow pages the
        // answer replaces); paging goes on from the new page 1.
        QCoro::waitFor(loader.loadMore());
        QCOMPARE(loader.model()->rowCount(), 20);
        QCoro::waitFor(HiveService::deleteData(loader.dataKey(1), session::Work::now()));
        world.server().hold(QStringLiteral("api/checkUpdatesSince"));
        auto reload = loader.reload();
        QTRY_VERIFY(world.server().heldCount(QStringLiteral("api/checkUpdatesSince")) > 0);
        QVERIFY(!loader.isLoading());
        QCoro::waitFor(loader.loadMore());
        QCOMPARE(loader.model()->rowCount(), 20);
        QCOMPARE(loader.page(), 2);
        world.server().release(QStringLiteral("api/checkUpdatesSince"));
        QCoro::waitFor(std::move(reload));
        QCOMPARE(loader.page(), 1);
        QCOMPARE(loader.model()->rowCount(), 10);
        QCoro::waitFor(loader.loadMore());
        QCOMPARE(loader.model()->rowCount(), 20);
    }

    void loader_followsTheChangeLog()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        RecordListLoader loader({.model = QStringLiteral("Customer")});
        QCoro::waitFor(loader.fetchData());
        QCOMPARE(loader.model()->rowCount(), 10);
        QPersistentModelIndex third(loader.model()->index(2));
        const QString thirdKey = third.data().toString();
        const QString firstKey = loader.model()->index(0).data().toString();
        QSignalSpy resets(loader.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(loader.model(), &QAbstractItemModel::dataChanged);
        auto& store = world.server().store();
        QVERIFY(store.edit(QStringLiteral("Customer"), thirdKey, {{"name", "Renamed Person"}}));
        QVERIFY(store.remove(QStringLiteral("Customer"), firstKey));
        QCoro::waitFor(SyncCache::loadModulesData(boost::json::array{moduleMap(QStringLiteral("CustomerF0P1"))}, session::Work::now()));
        QTRY_VERIFY(!loader.model()->record(third.row()).at("name").as_string().empty() &&
                    json::textOf(loader.model()->record(third.row()).at("name")) == QStringLiteral("Renamed Person"));
        QCOMPARE(resets.count(), 0);
        QVERIFY(changes.count() >= 1);
        QCOMPARE(third.data().toString(), thirdKey);
        QCOMPARE(loader.model()->rowOfKey(firstKey), -1);
        QCOMPARE(loader.model()->rowCount(), 10); // the next row moved up into the page
    }

    // What a list shows while a read after the first waits for the server, for every kind of list the
    // frame serves: a plain list, one whose every read keeps its rows, one whose search is always there,
    // a table on a wide window. The refresh action keeps the rows (or the empty list) and the search
    // field with its text until the new page replaces them; a read under another saved filter shows the
    // placeholder unless the list keeps its rows on every read. An empty answer shows the empty view.
    void screen_reloadShowsWhatItKeeps_data()
    {
        QTest::addColumn<QString>("reload");      // "refresh": the bar's button; "filter": another saved filter
        QTest::addColumn<bool>("keepsEveryRead"); // RecordListLoader::Options::reloadKeepsRows
        QTest::addColumn<bool>("searchAlways");   // ModuleListScreen::Options::searchWhenEmpty
        QTest::addColumn<bool>("wide");           // the rows as a table
        QTest::addColumn<QString>("before");      // the first page's ids
        QTest::addColumn<QString>("after");       // the new page's ids
        QTest::addColumn<bool>("keeps");
        QTest::newRow("refresh") << "refresh" << false << false << false << "1,2,11"
                                 << "1,2,11,12" << true;
        QTest::newRow("refresh, table") << "refresh" << false << false << true << "1,2,11"
                                        << "1,2,11,12" << true;
        QTest::newRow("refresh, empty answer") << "refresh" << false << false << false << "1,2,11"
                                               << "" << true;
        QTest::newRow("refresh, empty answer, search always") << "refresh" << false << true << false << "1,2,11"
                                                              << "" << true;
        QTest::newRow("refresh, keeps every read") << "refresh" << true << false << false << "1,2,11"
                                                   << "3,11" << true;
        QTest::newRow("filter") << "filter" << false << false << false << "1,2,11"
                                << "7" << false;
        QTest::newRow("filter, search always") << "filter" << false << true << false << "1,2,11"
                                               << "7" << false;
        QTest::newRow("filter, keeps every read") << "filter" << true << false << false << "1,2,11"
                                                  << "7" << true;
        QTest::newRow("empty list, keeps every read") << "filter" << true << true << false << ""
                                                      << "7" << true;
    }
    void screen_reloadShowsWhatItKeeps()
    {
        QFETCH(QString, reload);
        QFETCH(bool, keepsEveryRead);
        QFETCH(bool, searchAlways);
        QFETCH(bool, wide);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, keeps);
        const auto page = [](const QString& ids) {
            return QByteArray("{\"data\":{\"data\":") + QByteArray::fromStdString(json::serialize(rowsOf(ids))) + "}}";
        };
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride(QStringLiteral("api/getDataForChangedModels"), {.status = 500});
        world.server().setOverride(QStringLiteral("api/fetchData"), {.status = 200, .body = page(before)});
        auto root = testsupport::makeRoot(QSize(1000, 700));
        auto* screen = new ModuleListScreen({
            .loader = {.model = QStringLiteral("Customer"), .reloadKeepsRows = keepsEveryRead},
            .searchKeys = {{QStringLiteral("name"), QStringLiteral("Name")}},
            .initialSearchKey = QStringLiteral("name"),
            .grid = labelGrid(),
            .table = {.above = wide ? 300 : 0,
                      .headers = {QStringLiteral("Name")},
                      .row = [](const boost::json::object& record) { return TableRow{json::textAt(record, "name")}; }},
            .searchWhenEmpty = searchAlways,
        });
        root->setHome(screen);
        screen->start();
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        const auto rowsShown = [screen] {
            return screen->table() ? screen->table()->isVisible() : screen->grid()->isVisible() && screen->grid()->cardAt(0);
        };
        SearchFieldWithFilter* search = screen->searchField();
        QString typed;
        if (!before.isEmpty()) {
            QVERIFY(rowsShown());
            QCOMPARE(bool(screen->table()), wide);
            // A search typed before the reload: "a1" finds a1 and a11.
            search->findChild<QAbstractButton*>(QStringLiteral("searchButton"))->click();
            typed = QStringLiteral("a1");
            QTest::keyClicks(search->findChild<QLineEdit*>(QStringLiteral("searchField")), typed);
            testsupport::settle();
            QCOMPARE(screen->proxy()->rowCount(), 2);
        } else {
            QVERIFY(screen->emptyView()->isVisible());
        }

        QCoro::waitFor(HiveService::deleteData(screen->loader()->dataKey(1), session::Work::now()));
        world.server().setOverride(QStringLiteral("api/fetchData"), {.status = 200, .body = page(after)});
        world.server().hold(QStringLiteral("api/fetchData"));
        if (reload == QLatin1String("refresh")) {
            auto* refresh = screen->findChild<QAbstractButton*>(QStringLiteral("refreshButton"));
            QVERIFY(refresh && refresh->isVisible());
            refresh->click();
        } else {
            screen->loader()->setFilterId(QStringLiteral("7"));
            detach(screen->loader()->fetchData());
        }
        QTRY_COMPARE(world.server().heldCount(QStringLiteral("api/fetchData")), 1);
        testsupport::settle();
        QCOMPARE(screen->placeholder()->isVisible(), !keeps);
        QCOMPARE(rowsShown(), keeps && !before.isEmpty());
        QCOMPARE(screen->emptyView()->isVisible(), keeps && before.isEmpty());
        QCOMPARE(search->isVisible(), searchAlways || (keeps && !before.isEmpty()));
        QCOMPARE(search->searchText(), typed);
        if (keeps && !before.isEmpty())
            QCOMPARE(screen->proxy()->rowCount(), 2);

        // The reload's answer, once the page is stored (its writes reach the disk first).
        QSignalSpy reloaded(screen->loader(), &RecordListLoader::reloaded);
        world.server().release(QStringLiteral("api/fetchData"));
        QTRY_COMPARE(reloaded.count(), 1);
        testsupport::settle();
        QVERIFY(!screen->placeholder()->isVisible());
        // The whole new page in place of the search result; the field keeps its text.
        QCOMPARE(keysOf(*screen->proxy()), after);
        QCOMPARE(rowsShown(), !after.isEmpty());
        QCOMPARE(screen->emptyView()->isVisible(), after.isEmpty());
        QCOMPARE(search->isVisible(), searchAlways || !after.isEmpty());
        QCOMPARE(search->searchText(), typed);
    }

    // A sync whose refetch the server refuses, answered while a list read's page is on its way to the
    // disk (held here), takes neither the rows from the list nor the page from the cache, and the page
    // the read stored meanwhile stays registered.
    void screen_showsWhatItFetchedWhileASyncIsRefused()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride(QStringLiteral("api/checkUpdatesSince"), {.status = 500});
        world.server().setOverride(refetchPath, {.status = 500});
        world.server().setOverride(fetchDataPath,
                                   {.status = 200, .body = R"({"data":{"data":[{"id":1,"name":"a1"},{"id":2,"name":"a2"}]}})"});
        world.server().hold(fetchDataPath);
        auto root = testsupport::makeRoot(QSize(1000, 700));
        const auto open = [] { return new ModuleListScreen({.loader = {.model = QStringLiteral("Customer")}, .grid = labelGrid()}); };
        auto* screen = open();
        root->setHome(screen);
        QSignalSpy loaded(screen->loader(), &RecordListLoader::reloaded);
        screen->start();
        QTRY_COMPARE(world.server().heldCount(fetchDataPath), 1);

        // The home screen's sync asks for the page while the read waits for it...
        world.server().hold(refetchPath);
        auto sync = SyncCache::loadModulesData(boost::json::array{moduleMap(customerPage)}, session::Work::now());
        QTRY_COMPARE(world.server().heldCount(refetchPath), 1);
        // ... the read stores the page, its writes held on the disk thread ...
        DiskHold disk;
        world.server().release(fetchDataPath);
        QTRY_VERIFY(HiveService::shared(customerPage));
        // ... and the sync's refusal comes before the read is done.
        world.server().release(refetchPath);
        QTRY_VERIFY(sync.isReady());
        disk.release();
        QTRY_COMPARE(loaded.count(), 1);
        testsupport::settle();
        QCOMPARE(keysOf(*screen->proxy()), QStringLiteral("1,2"));
        QVERIFY(!screen->emptyView()->isVisible());
        QVERIFY(isRegistered(customerPage));

        // The page stays cached: the list opened again shows it without asking the server.
        world.server().clearRequests();
        auto* again = open();
        root->setHome(again);
        again->start();
        QTRY_COMPARE(keysOf(*again->proxy()), QStringLiteral("1,2"));
        QVERIFY(world.server().requestsTo(fetchDataPath).isEmpty());
    }

    // A sync stores the page while a list read's writes are on their way to the disk (held here): the
    // change log deletes one row of it, and the refetch renames another. The list shows the page as the
    // cache holds it, not the rows its read fetched before them.
    void screen_showsTheCacheWhenASyncStoresDuringTheRead()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        devserver::Store& store = world.server().store();
        startCursorAt(store);
        // The read's own sync fills nothing: the read fetches the page.
        world.server().setOverride(refetchPath, {.status = 500});
        world.server().hold(fetchDataPath);
        auto root = testsupport::makeRoot(QSize(1000, 700));
        auto* screen = new ModuleListScreen({.loader = {.model = QStringLiteral("Customer")}, .grid = labelGrid()});
        root->setHome(screen);
        QSignalSpy loaded(screen->loader(), &RecordListLoader::reloaded);
        screen->start();
        QTRY_COMPARE(world.server().heldCount(fetchDataPath), 1);
        world.server().clearOverride(refetchPath);
        QVERIFY(store.edit(QStringLiteral("Customer"), QStringLiteral("35"), {{"name", "Renamed"}}));
        QVERIFY(store.remove(QStringLiteral("Customer"), QStringLiteral("34")));

        std::optional<DiskHold> second;
        DiskHold first;
        world.server().release(fetchDataPath);
        QTRY_VERIFY(HiveService::shared(customerPage));
        QVERIFY(idsOf(cachedPage(customerPage)).contains(QStringLiteral("34")));
        auto sync = SyncCache::loadModulesData(boost::json::array{moduleMap(customerPage)}, session::Work::now());
        QTRY_VERIFY(!idsOf(cachedPage(customerPage)).contains(QStringLiteral("34"))); // the deletion, in memory
        second.emplace();
        first.release();
        QTRY_VERIFY(json::serialize(cachedPage(customerPage)).find("Renamed") != std::string::npos); // the refetch
        QCOMPARE(loaded.count(), 0);
        second->release();
        QTRY_COMPARE(loaded.count(), 1);
        QTRY_VERIFY(sync.isReady());
        testsupport::settle();
        QCOMPARE(boost::json::value(screen->loader()->model()->toArray()), cachedPage(customerPage));
        QCOMPARE(idsOf(cachedPage(customerPage)).size(), 10);
    }

    // Two lists read one page at once, and the server's page changes between their fetches: once both
    // have stored it, both show the page as cached.
    void loader_twoReadsOfOnePageShowOneAnswer()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride(QStringLiteral("api/getDataForChangedModels"), {.status = 500});
        world.server().hold(fetchDataPath);
        RecordListLoader first({.model = QStringLiteral("Customer")});
        RecordListLoader second({.model = QStringLiteral("Customer")});
        QSignalSpy firstLoaded(&first, &RecordListLoader::reloaded);
        QSignalSpy secondLoaded(&second, &RecordListLoader::reloaded);
        first.fetchData();
        QTRY_COMPARE(world.server().heldCount(fetchDataPath), 1);
        QVERIFY(world.server().store().edit(QStringLiteral("Customer"), QStringLiteral("35"), {{"name", "Renamed"}}));
        second.fetchData();
        QTRY_COMPARE(world.server().heldCount(fetchDataPath), 2);

        int stores = 0;
        const auto counting = connect(&CacheEvents::instance(), &CacheEvents::stored, this,
                                      [&](const QString& stored) { stores += stored == customerPage; });
        DiskHold disk;
        world.server().release(fetchDataPath);
        QTRY_COMPARE(stores, 2);
        disconnect(counting);
        disk.release();
        QTRY_COMPARE(firstLoaded.count(), 1);
        QTRY_COMPARE(secondLoaded.count(), 1);
        testsupport::settle();
        const boost::json::value cached = cachedPage(customerPage);
        QCOMPARE(idsOf(cached).size(), 10);
        QCOMPARE(boost::json::value(first.model()->toArray()), cached);
        QCOMPARE(boost::json::value(second.model()->toArray()), cached);
    }

    // The server refuses everything (503) during a sync: the page stays cached and registered, and the
    // list opened then shows it without asking the server. The next sync that the server answers
    // reaches it.
    void screen_opensFromTheCacheAfterARefusedSync()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(1000, 700));
        const auto open = [] { return new ModuleListScreen({.loader = {.model = QStringLiteral("Customer")}, .grid = labelGrid()}); };
        auto* screen = open();
        root->setHome(screen);
        screen->start();
        QTRY_COMPARE(screen->loader()->model()->rowCount(), 10);
        const boost::json::value rows = cachedPage(customerPage);
        QVERIFY(isRegistered(customerPage));

        for (const char* path : {"api/checkUpdatesSince", "api/getDataForChangedModels", "api/fetchData"})
            world.server().setOverride(QString::fromLatin1(path), {.status = 503, .body = R"({"message":"Service Unavailable"})"});
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry(), session::Work::now())));
        QCOMPARE(cachedPage(customerPage), rows);
        QVERIFY(isRegistered(customerPage)); // an outage takes no page out

        world.server().clearRequests();
        auto* again = open();
        root->setHome(again);
        again->start();
        QTRY_COMPARE(boost::json::value(again->loader()->model()->toArray()), rows);
        testsupport::settle();
        QVERIFY(!again->emptyView()->isVisible());
        QVERIFY(world.server().requests().isEmpty());
        QVERIFY(isRegistered(customerPage));

        world.server().clearOverrides();
        QVERIFY(world.server().store().edit(QStringLiteral("Customer"), QStringLiteral("35"), {{"name", "Renamed"}}));
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry(), session::Work::now())));
        QTRY_VERIFY(json::serialize(boost::json::value(again->loader()->model()->toArray())).find("Renamed") != std::string::npos);
    }

    // The server refuses everything (503) for one sync, run as the home screen's tick runs it, over the
    // registry: nothing is asked after the refused check, and nothing changes. Once the server recovers,
    // the next sync reaches every page the lists show: a saved filter's list, a second page and a child
    // list each show a rename and a deletion.
    void loader_listsFollowTheServerAfterAnOutage()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        devserver::Store& store = world.server().store();
        const QString customer = QStringLiteral("Customer");
        const QString note = QStringLiteral("CustomerNote");
        RecordListLoader filtered({.model = customer});
        filtered.setFilterId(QStringLiteral("9"));
        RecordListLoader paged({.model = customer, .paging = true});
        RecordListLoader notes(
            {.model = note,
             .query = [note](int page) { return ListQuery::child(note, page, QStringLiteral("customer_id"), "35").toMap(); },
             .dataKey = [note](int page) { return ChildDataKey(note, QStringLiteral("customer_id"), "35", page); }});
        QCoro::waitFor(filtered.fetchData());
        QCoro::waitFor(paged.fetchData());
        QCoro::waitFor(paged.loadMore());
        QCoro::waitFor(notes.fetchData());
        QCOMPARE(filtered.model()->rowCount(), 10);
        QCOMPARE(paged.model()->rowCount(), 20);
        QCOMPARE(notes.model()->rowCount(), 3);
        for (const QString& key : {filtered.dataKey(1), paged.dataKey(2), notes.dataKey(1)})
            QVERIFY2(isRegistered(key), qPrintable(key));
        startCursorAt(store);
        const boost::json::array registered = registry();
        const auto pages = [&] {
            return json::serialize(
                boost::json::array{cachedPage(filtered.dataKey(1)), cachedPage(paged.dataKey(2)), cachedPage(notes.dataKey(1))});
        };
        const std::string before = pages();

        for (const char* path : {"api/checkUpdatesSince", "api/getDataForChangedModels", "api/fetchData"})
            world.server().setOverride(QString::fromLatin1(path), {.status = 503, .body = R"({"message":"Service Unavailable"})"});
        world.server().clearRequests();
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry(), session::Work::now())));
        QCOMPARE(world.server().requests().size(), 1);
        QCOMPARE(registry(), registered);
        QCOMPARE(pages(), before);

        world.server().clearOverrides();
        QVERIFY(store.edit(customer, QStringLiteral("35"), {{"name", "Renamed"}}));
        QVERIFY(store.remove(customer, QStringLiteral("20")));
        QVERIFY(store.edit(note, QStringLiteral("1"), {{"notes", "Renamed note"}}));
        QVERIFY(store.remove(note, QStringLiteral("2")));
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry(), session::Work::now())));
        const auto field = [](const RecordListLoader& loader, const char* id, const char* name) {
            const int row = loader.model()->rowOfKey(QString::fromLatin1(id));
            return row < 0 ? QString() : json::textOf(loader.model()->record(row).at(name));
        };
        QTRY_COMPARE(field(filtered, "35", "name"), QStringLiteral("Renamed"));
        QTRY_COMPARE(paged.model()->rowOfKey(QStringLiteral("20")), -1);
        QTRY_VERIFY(paged.model()->rowOfKey(QStringLiteral("15")) >= 0); // moved up into the second page
        QTRY_COMPARE(field(notes, "1", "notes"), QStringLiteral("Renamed note"));
        QTRY_COMPARE(notes.model()->rowOfKey(QStringLiteral("2")), -1);
    }

    // A page the server answered 200 without rows is cached as it came and reads as a failure. A sync
    // refuses it alone and answers another page; it stays registered, and once the server recovers,
    // the next sync brings its rows for the list to show.
    void loader_showsThePageAnsweredWithoutRowsOnceTheServerRecovers()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        devserver::Store& store = world.server().store();
        startCursorAt(store);
        const auto open = [] {
            auto loader = std::make_unique<RecordListLoader>(RecordListLoader::Options{.model = QStringLiteral("Customer")});
            loader->setFilterId(QStringLiteral("9"));
            QCoro::waitFor(loader->fetchData());
            return loader;
        };
        const QString key = QStringLiteral("CustomerF9P1");
        world.server().setOverride(refetchPath, {.status = 500});
        world.server().setOverride(fetchDataPath, {.status = 200, .body = R"({"message":"Server busy"})"});
        QCOMPARE(open()->model()->rowCount(), 0);
        QVERIFY(HiveService::shared(key) && !ModuleEntry::rows(*HiveService::shared(key)));
        QVERIFY(isRegistered(key));

        world.server().clearOverrides();
        world.server().setOverride(refetchPath, {.reshape = [key](devserver::Response& response) {
                                       if (response.body.contains(key.toUtf8()))
                                           response.status = 500;
                                   }});
        boost::json::array modules = registry();
        modules.push_back(moduleMap(QStringLiteral("TaskF0P1")));
        QCoro::waitFor(HiveService::writeData(listModules, modules, session::Work::now()));
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry(), session::Work::now())));
        QVERIFY(HiveService::shared(QStringLiteral("TaskF0P1")));
        QVERIFY(isRegistered(key));

        world.server().clearOverrides();
        QVERIFY(open()->hasError());
        QTRY_VERIFY(isRegistered(key));
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry(), session::Work::now())));
        const auto recovered = open();
        QVERIFY(!recovered->hasError());
        QCOMPARE(recovered->model()->rowCount(), 10);
    }

    // A cached first page goes in after the screen's first paint, not while the screen is made: until
    // then the screen shows neither the loading placeholder nor the empty view (no flash of either).
    void screen_putsCachedRowsInAfterFirstPaint()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        QCoro::waitFor(HiveService::writeData(QStringLiteral("CustomerF0P1"),
                                              ModuleEntry::make(boost::json::object{{"data", rowsOf(ids(1, 40))}}, nullptr),
                                              session::Work::now()));
        auto root = testsupport::makeRoot(QSize(1000, 700));
        auto* screen = new ModuleListScreen({.loader = {.model = QStringLiteral("Customer")}, .grid = labelGrid()});
        bool placeholderShown = false;
        bool emptyShown = false;
        connect(screen->loader(), &RecordListLoader::changed, this, [&] {
            placeholderShown = placeholderShown || !screen->placeholder()->isHidden();
            emptyShown = emptyShown || !screen->emptyView()->isHidden();
        });
        screen->start();
        QCOMPARE(screen->loader()->model()->rowCount(), 0);
        QVERIFY(screen->placeholder()->isHidden());
        QVERIFY(screen->emptyView()->isHidden());
        root->setHome(screen);
        QTRY_COMPARE(screen->loader()->model()->rowCount(), 40);
        testsupport::settle();
        QVERIFY(screen->grid()->isVisible());
        QVERIFY(screen->grid()->cardAt(0));
        QVERIFY(!placeholderShown);
        QVERIFY(!emptyShown);
        QVERIFY(world.server().requestsTo(QStringLiteral("api/fetchData")).isEmpty());
    }

    // A sync that changes a row, removes one above the view and adds one at the top leaves a card list
    // and a table list where they were scrolled to, with the same record selected.
    void screen_syncKeepsScrollAndSelection_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("cards") << false;
        QTest::newRow("table") << true;
    }
    void screen_syncKeepsScrollAndSelection()
    {
        QFETCH(bool, table);
        testsupport::World world;
        QVERIFY(world.ready());
        const QString key = QStringLiteral("CustomerF0P1");
        QCoro::waitFor(HiveService::writeData(key, ModuleEntry::make(boost::json::object{{"data", rowsOf(ids(1, 300))}}, nullptr),
                                              session::Work::now()));
        auto root = testsupport::makeRoot(QSize(1000, 700));
        ModuleListScreen::Options options{.loader = {.model = QStringLiteral("Customer")}, .grid = labelGrid()};
        if (table)
            options.table = {.above = 1, .headers = {QStringLiteral("Name")}, .row = [](const boost::json::object& record) {
                                 return TableRow{record.at("name")};
                             }};
        auto* screen = new ModuleListScreen(std::move(options));
        root->setHome(screen);
        screen->start();
        QTRY_COMPARE(screen->loader()->model()->rowCount(), 300);
        testsupport::settle();
        QAbstractItemModelTester tester(screen->loader()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractScrollArea* area = table ? static_cast<QAbstractScrollArea*>(screen->table() ? screen->table()->view() : nullptr)
                                          : screen->grid();
        QVERIFY(area && area->isVisible());
        // Row 150 (customer 151) in view, halfway down.
        if (table)
            screen->table()->view()->scrollTo(screen->table()->view()->model()->index(150, 0), QAbstractItemView::PositionAtCenter);
        else
            area->verticalScrollBar()->setValue(150 / screen->grid()->columnCount() * (screen->grid()->cardSize().height() + 8));
        testsupport::settle();
        const int scrolled = area->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QTableView* view = table ? screen->table()->view() : nullptr;
        if (view)
            view->setCurrentIndex(view->model()->index(150, 0)); // the table's rows are not selectable: its current row
        QPersistentModelIndex held(screen->loader()->model()->index(150));
        const QString heldKey = held.data().toString();

        // The change log: customer 151 renamed, 10 deleted, 900 new at the top of the page.
        boost::json::array rows = rowsOf(ids(1, 300));
        rows.erase(rows.begin() + 9);
        rows.at(149).as_object()["name"] = "renamed";
        rows.insert(rows.begin(), boost::json::object{{"id", 900}, {"name", "new"}});
        const auto before = HiveService::shared(key);
        std::vector<HiveService::Write> writes;
        writes.push_back({key, ModuleEntry::make(boost::json::object{{"data", std::move(rows)}}, nullptr), std::nullopt});
        writes.back().rows = SyncCache::rowChanges(before.get(), *ModuleEntry::rows(writes.back().value), {"151", "10"});
        QVERIFY(writes.back().rows);
        QSignalSpy moves(screen->loader()->model(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(screen->loader()->model(), &QAbstractItemModel::dataChanged);
        QVERIFY(QCoro::waitFor(HiveService::writeAll(std::move(writes), session::Work::now())));
        testsupport::settle();

        QCOMPARE(keysOf(*screen->loader()->model()).section(',', 0, 10), QStringLiteral("900,1,2,3,4,5,6,7,8,9,11"));
        const int renamed = screen->loader()->model()->rowOfKey("151");
        QCOMPARE(json::textOf(screen->loader()->model()->record(renamed).at("name")), QStringLiteral("renamed"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(moves.count(), 0);
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
        QVERIFY(held.isValid());
        QCOMPARE(held.data().toString(), heldKey);
        if (view) {
            QVERIFY(view->currentIndex().isValid());
            QCOMPARE(view->currentIndex().row(), held.row());
        } else {
            auto* card = qobject_cast<QLabel*>(screen->grid()->cardAt(renamed));
            QVERIFY(card);
            QCOMPARE(card->text(), QStringLiteral("renamed"));
        }
    }

    void strip_drawsAndReports()
    {
        auto root = testsupport::makeRoot(QSize(1000, 600));
        auto* strip = new SavedFilterStrip;
        auto* holder = new QWidget;
        strip->setParent(holder);
        strip->setGeometry(0, 0, 1000, 60);
        root->setHome(holder);
        strip->setFilters(json::parse(std::string_view(R"([{"id":1,"name":"Open","active":0},{"id":"2","name":"Mine","active":1},
                                          {"id":3,"name":"Late","active":0}])"))
                              .value()
                              .get_array());
        testsupport::settle();
        QVERIFY(!strip->isHighlighted("1"));
        QVERIFY(strip->isHighlighted("2"));
        QVERIFY(!strip->allChip()->parentWidget()->property("highlighted").toBool());
        strip->setAllSelected(true);
        QVERIFY(strip->allChip()->parentWidget()->property("highlighted").toBool());

        QSignalSpy taps(strip, &SavedFilterStrip::filterTapped);
        QSignalSpy all(strip, &SavedFilterStrip::allTapped);
        QSignalSpy deleted(strip, &SavedFilterStrip::deleteConfirmed);
        strip->chip("3")->click();
        strip->allChip()->click();
        QCOMPARE(taps.count(), 1);
        QCOMPARE(taps.first().first().toString(), QStringLiteral("3"));
        QCOMPARE(all.count(), 1);

        // Cancel keeps the chip; Delete removes only that one.
        for (const char* button : {"cancelButton", "deleteButton"}) {
            strip->closeMark("1")->click();
            testsupport::settle();
            QTRY_VERIFY(root->findChild<QPushButton*>(QString::fromLatin1(button)));
            QCOMPARE(root->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively) != nullptr, true);
            root->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            testsupport::settle(50);
        }
        QTRY_COMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toString(), QStringLiteral("1"));
        QVERIFY(!strip->chip("1"));
        QVERIFY(strip->chip("2") && strip->chip("3"));
        QCOMPARE(strip->filters().size(), std::size_t(2));
    }
};

QUENRIDGE_TEST_MAIN(TestListPattern)
#include "tst_list_pattern.moc"
