// Every registered list screen reloaded while the server holds its reply: a list that keeps its cards
// keeps them, with its search field and the text typed in it, and shows no loading placeholder until
// the new page replaces them (the search result then gives way to the whole page while the field keeps
// its text); a list whose every read shows the loading state shows the placeholder. A first load, with
// nothing to keep, shows the placeholder on every list.
#include "test_main.h"
#include "core/json.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/components/generic_table.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/search/search_field_with_filter.h"

#include "screen_walk.h"

#include <QHash>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace reloadwalk {

enum class OnReload {
    KeepsRows,       // the cards (or the table) and the search field stay until the new page is in
    ShowsPlaceholder // every read shows the loading placeholder in place of the rows
};

// What each list shows while its refresh action reads again. A new list screen says it here.
const QHash<QString, OnReload>& rules()
{
    static const QHash<QString, OnReload> rules = {
        {QStringLiteral("CustomerViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("CustomerInvoiceViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("CustomerTicketViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("QuoteViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("VendorViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("ServiceViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("ServiceContactViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("EmployeesViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("TeamsViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("TimesheetViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("FaxViewScreen"), OnReload::KeepsRows},
        {QStringLiteral("SmschatViewScreen"), OnReload::KeepsRows},
        // Their refresh reads the saved filters and the list again, each read in the loading state.
        {QStringLiteral("TicketViewScreen"), OnReload::ShowsPlaceholder},
        {QStringLiteral("LeadsViewScreen"), OnReload::ShowsPlaceholder},
        {QStringLiteral("TaskViewScreen"), OnReload::ShowsPlaceholder},
    };
    return rules;
}

// The requests a list page's read waits for when the page is not cached.
const QStringList pageReads = {QStringLiteral("api/checkUpdatesSince"), QStringLiteral("api/getDataForChangedModels"),
                               QStringLiteral("api/fetchData")};

// Holds the replies of the page reads for as long as it lives, or until release().
class HeldReads {
public:
    explicit HeldReads(devserver::Server& server)
        : server_(server)
    {
        for (const QString& path : pageReads)
            server_.hold(path);
    }
    ~HeldReads() { release(); }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    int count() const
    {
        int held = 0;
        for (const QString& path : pageReads)
            held += server_.heldCount(path);
        return held;
    }
    void release()
    {
        for (const QString& path : pageReads)
            server_.release(path);
    }

private:
    devserver::Server& server_;
};

ModuleListScreen* listOf(QWidget* screen)
{
    if (auto* list = qobject_cast<ModuleListScreen*>(screen))
        return list;
    return screen ? screen->findChild<ModuleListScreen*>() : nullptr;
}

SearchFieldWithFilter* searchOf(ModuleListScreen* list)
{
    return list->searchField() ? list->searchField() : list->findChild<SearchFieldWithFilter*>();
}

// The rows on screen: cards in the grid, or a table (the frame's, or one of the list's own).
bool rowsShown(ModuleListScreen* list)
{
    for (const GenericTableWidget* table : list->findChildren<GenericTableWidget*>())
        if (table->isVisible() && table->model() && table->model()->rowCount() > 0)
            return true;
    return list->grid()->isVisible() && list->grid()->cardAt(0) && list->grid()->cardAt(0)->isVisible();
}

// The cached pages the list reads, dropped so that a read has to wait for the server.
QStringList pageKeys(ModuleListScreen* list)
{
    QStringList keys{list->loader()->dataKey(1)};
    if (list->loader()->page() != 1)
        keys << list->loader()->dataKey(list->loader()->page());
    return keys;
}

void dropPages(const QStringList& keys)
{
    for (const QString& key : keys)
        QCoro::waitFor(HiveService::deleteData(key, session::Work::now()));
}

// A few characters of a shown record's value under the search's key: a search that finds it.
QString searchTextFor(ModuleListScreen* list, const QString& key)
{
    for (int row = 0; row < list->proxy()->rowCount(); ++row)
        if (const auto* record = RecordListModel::recordOf(list->proxy()->index(row, 0))) {
            const QString value = json::textAt(*record, key.toStdString()).trimmed();
            if (!value.isEmpty() && value != QLatin1String("null"))
                return value.left(3);
        }
    return {};
}

} // namespace reloadwalk

class TestReloadWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;

    struct Shown {
        std::unique_ptr<ui::Root> root;
        QPointer<ModuleListScreen> list;
    };
    Shown open(const QString& name)
    {
        const route::Route* route = screenwalk::routeNamed(name);
        Shown shown{testsupport::makeRoot(QSize(1280, 860)), nullptr};
        QWidget* screen = route ? routes::create(*route, screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk"))) : nullptr;
        if (!screen)
            return shown;
        shown.root->setHome(new CubitAppScope(screen));
        shown.list = reloadwalk::listOf(screen);
        return shown;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase() { world_.reset(); }

    void everyList_data()
    {
        QTest::addColumn<QString>("name");
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
    }
    void everyList()
    {
        using reloadwalk::OnReload;
        QFETCH(QString, name);
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        if (screenwalk::portalScreen(name)) // as the home shell keeps it
            QCoro::waitFor(
                CacheHelper::saveData(QStringLiteral("customer_id"), screenwalk::portalCustomerId(*world_), session::Work::now()));
        Shown shown = open(name);
        if (!shown.list) {
            shown.root.reset();
            testsupport::settle(50);
            return; // not a list
        }
        QVERIFY2(reloadwalk::rules().contains(name), "a list screen without a reload rule: say above what its reload keeps");
        const OnReload rule = reloadwalk::rules().value(name);
        ModuleListScreen* list = shown.list;
        RecordListLoader* loader = list->loader();
        screenwalk::settleReads(*world_);
        QTRY_VERIFY_WITH_TIMEOUT(!loader->isLoading() && !loader->isLoadingMore(), 15000);
        QVERIFY(!loader->hasError());
        QVERIFY2(loader->model()->rowCount() > 0, "the seed gives the list no rows to keep");
        testsupport::settle(100);
        QVERIFY(reloadwalk::rowsShown(list));

        // A search typed before the reload.
        SearchFieldWithFilter* search = reloadwalk::searchOf(list);
        QString typed;
        if (search && search->isVisible()) {
            typed = reloadwalk::searchTextFor(list, search->selectedFilterKey());
            if (!typed.isEmpty()) {
                search->findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
                auto* field = search->findChild<QLineEdit*>(QStringLiteral("searchField"));
                QVERIFY(field);
                QTest::keyClicks(field, typed);
                testsupport::settle(100);
                QCOMPARE(search->searchText(), typed);
                QVERIFY(list->proxy()->rowCount() > 0);
            }
        }
        const int shownBefore = list->proxy()->rowCount();

        // The refresh action, as the user takes it, while the server holds the page's reply.
        const QStringList keys = reloadwalk::pageKeys(list);
        reloadwalk::dropPages(keys);
        QSignalSpy reloaded(loader, &RecordListLoader::reloaded);
        {
            reloadwalk::HeldReads held(world_->server());
            auto* refresh = list->findChild<QToolButton*>(QStringLiteral("refreshButton"));
            QVERIFY(refresh && refresh->isVisible() && refresh->isEnabled());
            refresh->click();
            QTRY_VERIFY_WITH_TIMEOUT(held.count() > 0, 10000);
            testsupport::settle(100);
            if (rule == OnReload::KeepsRows) {
                QVERIFY2(!list->placeholder()->isVisible(), "the loading placeholder shows during a reload");
                QVERIFY2(reloadwalk::rowsShown(list), "the rows went during a reload");
                QVERIFY(!list->emptyView()->isVisible());
                QCOMPARE(list->proxy()->rowCount(), shownBefore);
                if (search) {
                    QVERIFY2(search->isVisible(), "the search field went during a reload");
                    QCOMPARE(search->searchText(), typed);
                }
            } else {
                QTRY_VERIFY(list->placeholder()->isVisible());
                QVERIFY(!reloadwalk::rowsShown(list));
                if (search)
                    QVERIFY2(!search->isVisible(), "the search field stays over the loading placeholder");
            }
            QVERIFY(held.count() > 0); // what was seen is the list during its reload
            QCOMPARE(reloaded.count(), 0);
        }
        // The new page in place of the rows: the search result gives way to the whole page, the field
        // keeps its text.
        QTRY_VERIFY_WITH_TIMEOUT(reloaded.count() > 0 && !loader->isLoading() && reloadwalk::rowsShown(list), 15000);
        QTRY_COMPARE(list->proxy()->searchText(), QString());
        QVERIFY(!list->placeholder()->isVisible());
        if (search && !typed.isEmpty()) {
            QVERIFY(search->isVisible());
            QCOMPARE(search->searchText(), typed);
        }
        shown.root.reset();
        testsupport::settle(50);

        // A first load has no rows to keep: the placeholder shows until the page comes.
        reloadwalk::dropPages(keys);
        {
            reloadwalk::HeldReads held(world_->server());
            shown = open(name);
            QVERIFY(shown.list);
            list = shown.list;
            QTRY_VERIFY_WITH_TIMEOUT(held.count() > 0, 10000);
            testsupport::settle(100);
            QVERIFY2(list->placeholder()->isVisible(), "a first load shows no loading placeholder");
            QVERIFY(!reloadwalk::rowsShown(list));
            QVERIFY(!list->emptyView()->isVisible());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!list->loader()->isLoading() && reloadwalk::rowsShown(list), 15000);
        QVERIFY(!list->placeholder()->isVisible());
        shown.root.reset();
        testsupport::settle(50);
    }
};

QUENRIDGE_TEST_MAIN(TestReloadWalk)
#include "tst_reload_walk.moc"
