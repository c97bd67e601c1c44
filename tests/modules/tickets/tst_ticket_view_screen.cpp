// The staff ticket list against the devserver: the list body under a saved filter, table or grid by
// width, what a card and a row show, the saved-filter chips, the empty view and the pictures.
#include "test_main.h"
#include "replies_seen.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_view_screen.h"
#include "modules/ticket/tickets_module.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/screen_parts/filter_chips.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/search/search_field_with_filter.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProxyStyle>
#include <QTableView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <optional>

namespace {

// Checks the ticket list first through its static rules, which need no server, and then as a live
// screen against a World. A live test prepares the server and, where ages matter, the clock, shows
// the screen, waits until the loader is idle and then compares table, grid, chips and recorded
// requests. The loader's data key tells which page is on view: TicketF12P1 is read under filter
// 12, TicketF0P1 without a filter. The clock is shared by all tests and is reset after each one.
testsupport::ShownScreen<TicketViewScreen> showTicketViewScreen(QSize size, const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen([] { return new TicketViewScreen; }, {.size = size, .locale = locale});
}

// Meant for literals that are JSON objects; the parsed value is used without a check.
boost::json::object parsed(const char* text)
{
    return json::parse(QByteArray(text))->as_object();
}

// Boost.JSON objects keep their insertion order, so comparing this text also pins the order of the
// members.
QString serialized(const boost::json::object& object)
{
    return QString::fromStdString(json::serialize(object));
}

// Asks the model the table displays, so the row counts in the order on screen, newest ticket
// first.
QString tableText(const TicketViewScreen* screen, int row, int column)
{
    return screen->table()->model()->index(row, column).data().toString();
}

// The owners a table row shows as avatars (the row scrolled into view).
QStringList ownersShown(TicketViewScreen* screen, int row)
{
    const QModelIndex index = screen->table()->model()->index(row, TicketViewScreen::Owners);
    // Cell widgets are built for the rows in view. Without the scroll and the time to settle,
    // indexWidget() could return null for a row further down.
    screen->table()->scrollTo(index);
    testsupport::settle();
    QWidget* holder = screen->table()->indexWidget(index);
    const auto* owners = holder ? holder->findChild<QWidget*>("owners") : nullptr;
    // The avatars are read through the accessible name: "A, B" gives two entries. A cell without
    // its widget gives an empty list, so the comparison fails instead of crashing.
    return owners ? owners->accessibleName().split(QStringLiteral(", ")) : QStringList();
}

// The desktop's choice to activate an item with a single click (some styles make it).
class SingleClickStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returned) const override
    {
        // Just this one hint is forced; all others still come from the underlying style, so the
        // table otherwise looks and behaves as usual.
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Counts from the moment the counter is constructed; earlier shows are not included.
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a show event and 0 for any other.
        shows += event->type() == QEvent::Show;
        // Returning false passes the event on. Returning true would swallow it and change the very
        // widget being watched.
        return false;
    }
};

} // namespace

class TestTicketViewScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tickets::registerModule(); }
    // Runs after each test, also after a failed one, so a fixed time cannot carry over into the
    // next test.
    void cleanup() { Clock::setNow(std::nullopt); }

    void listBody_data()
    {
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<QString>("body");
        QTest::newRow("no filter") << QByteArray() << R"({"model":"Ticket","page":1})";
        // Shows what is left out of the request: the null period, the search with an empty value,
        // the team_id filter with no values and the sorting. Only the priority filter remains.
        QTest::newRow("filter 12") << QByteArray(R"({"period":null,"search":[{"type":"like","value":"","attribute":"subject"}],)"
                                                 R"("filters":[{"value":["3"],"attribute":"priority"},{"value":[],"attribute":"team_id"}],)"
                                                 R"("sorting":[{"attribute":"ticket_number","direction":"asc"}]})")
                                   << R"({"model":"Ticket","page":1,"filters":[{"value":["3"],"attribute":"priority"}]})";
        // The opposite case: a search with a value is sent, while the empty filters array leaves
        // no "filters" member behind.
        QTest::newRow("typed search")
            << QByteArray(R"({"period":null,"search":[{"type":"like","value":"printer","attribute":"subject"}],"filters":[]})")
            << R"({"model":"Ticket","page":1,"search":[{"type":"like","value":"printer","attribute":"subject"}]})";
    }
    void listBody()
    {
        QFETCH(QByteArray, filter);
        QFETCH(QString, body);
        // An empty byte array stands for "no filter" and is passed as a null pointer, not as an
        // empty object.
        if (filter.isEmpty()) {
            QCOMPARE(serialized(TicketViewScreen::listBody(nullptr)), body);
        } else {
            // Kept in a named variable because listBody() takes its address; the parsed value
            // itself is a temporary that ends with this statement.
            const auto object = json::parse(filter)->as_object();
            QCOMPARE(serialized(TicketViewScreen::listBody(&object)), body);
        }
    }

    void layoutRules()
    {
        QCOMPARE(TicketViewScreen::columnsForWidth(1000), 2);
        QCOMPARE(TicketViewScreen::columnsForWidth(349), 1);
        // The limit itself still belongs to the cards: 1000 shows the grid, 1001 the table.
        QVERIFY(!TicketViewScreen::showsTable(1000));
        QVERIFY(TicketViewScreen::showsTable(1001));

        // Fixed as a UTC instant and then converted, so its distance from the UTC dates below is
        // the same in any time zone.
        Clock::setNow(QDateTime::fromString("2026-12-14T12:00:00Z", Qt::ISODate).toLocalTime());
        // Created 36 hours before the fixed time, which reads as 1; the text keeps the plural
        // "days" for one as well.
        QCOMPARE(TicketViewScreen::daysText(parsed(R"({"created_at":"2026-12-13T00:00:00Z"})")), QStringLiteral("1 days"));
        QCOMPARE(TicketViewScreen::daysText(parsed(R"({"created_at":"2026-12-14T11:00:00Z"})")), QStringLiteral("0 days"));
        // An unreadable date gives an empty text rather than a misleading "0 days".
        QCOMPARE(TicketViewScreen::daysText(parsed(R"({"created_at":"nonsense"})")), QString());

        const auto rows = json::parse(QByteArray(R"([{"id":1,"created_at":"2026-01-01T00:00:00Z"},{"id":2},)"
                                                 R"({"id":3,"created_at":"2026-12-01T00:00:00Z"}])"))
                              ->as_array();
        // The ids go in as 1, 2, 3 and come out as 3, 1, 2: the later date leads, and the record
        // without a date goes behind both dated ones.
        const auto sorted = TicketViewScreen::newestFirst(rows);
        QCOMPARE(json::textOf(sorted[0].at("id")), QStringLiteral("3"));
        QCOMPARE(json::textOf(sorted[1].at("id")), QStringLiteral("1"));
        QCOMPARE(json::textOf(sorted[2].at("id")), QStringLiteral("2")); // no date: last

        const auto owners = TicketViewScreen::ownersOf(
            parsed(R"({"employee":{"user":{"name":"Amira","image":"a.png"}},"team":{"employees":[)"
                   R"({"user":{"name":"Amira","image":"a.png"}},{"user":{"name":"Omar","image":""}},{"nouser":1}]}})"));
        // Four candidates give two owners: the employee comes first, the same person in the team
        // is not repeated, and the entry without a user is skipped. An empty image does not
        // exclude anyone.
        QCOMPARE(owners.size(), 2);
        QCOMPARE(owners[1].first, QStringLiteral("Omar"));
    }

    // The seeded page: newest first, the table over 1000 px of list area, the grid below with its columns.
    void tableAndGrid()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Set before the screen is built, so that the ages it shows are counted from this time.
        Clock::setNow(QDateTime::fromString("2026-12-14T19:00:00Z", Qt::ISODate).toLocalTime());
        auto shown = showTicketViewScreen(QSize(1400, 800));
        TicketViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        // The priority names arrive apart from the rows. Without this wait the Priority column
        // could be read before it can say "High".
        QTRY_VERIFY(!screen->priorityNames.empty());
        testsupport::settle(50);
        QVERIFY(screen->listAreaWidth() > 1000);
        QVERIFY(screen->tableShown());
        QVERIFY(screen->table()->isVisible());
        QCOMPARE(screen->table()->model()->rowCount(), screen->loader()->model()->rowCount());
        QVERIFY(screen->table()->model()->rowCount() >= 10);
        QCOMPARE(screen->table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Days"));
        // Newest first: the seed's ticket 61 - 1 h old ... ; find a few known rows.
        QStringList created;
        const int rows = screen->table()->model()->rowCount();
        for (int row = 0; row < rows; ++row)
            created.append(json::textOf(screen->tableRecord(row)->at("created_at")));
        QStringList sorted = created;
        // Sorting the texts in descending order equals sorting by time as long as the seed writes
        // its dates in one format and time zone.
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QCOMPARE(created, sorted);
        for (int row = 0; row < rows; ++row) {
            const auto& record = *screen->tableRecord(row);
            // Rows are recognised by id, not by position, so a seed with other dates may reorder
            // them without touching these checks.
            const QString id = json::textOf(record.at("id"));
            if (id == "1") { // "open", priority 3
                QCOMPARE(tableText(screen, row, TicketViewScreen::Status), QStringLiteral("OPEN"));
                QCOMPARE(tableText(screen, row, TicketViewScreen::Priority), QStringLiteral("High"));
            } else if (id == "6") { // priority 9 is not a priority
                QCOMPARE(tableText(screen, row, TicketViewScreen::Priority), QStringLiteral("N/A"));
            } else if (id == "7") { // five owners: three shown
                QCOMPARE(ownersShown(screen, row).size(), 3);
            } else if (id == "5") { // the employee is in the team too: shown once
                QCOMPARE(ownersShown(screen, row), (QStringList{"Amira Haddad", "Daniel Brooks"}));
            }
        }

        // 1000 px of list area: the grid with two columns; 349: one.
        const int chrome = screen->width() - screen->listAreaWidth();
        // The limits apply to the list area, not the window, so the width taken up around it is
        // added. If a 1400 px screen leaves 1180 for the list, the window is set to 1220 to get
        // 1000.
        shown.root->resize(1000 + chrome, 800);
        testsupport::settle(50);
        QCOMPARE(screen->listAreaWidth(), 1000);
        QVERIFY(!screen->tableShown());
        QVERIFY(screen->grid()->isVisible());
        QCOMPARE(screen->grid()->columnCount(), 2);
        // One pixel more brings the table back, which shows the switch works in both directions.
        shown.root->resize(1001 + chrome, 800);
        testsupport::settle(50);
        QVERIFY(screen->tableShown());
        shown.root->resize(349 + chrome, 800);
        testsupport::settle(50);
        QCOMPARE(screen->grid()->columnCount(), 1);

        // Cards: "open" as Open, an empty status as an empty badge, the unknown priority as N/A.
        shown.root->resize(1000 + chrome, 800);
        testsupport::settle(50);
        // Lays the grid out at once, so that the loop below finds cards built for the current
        // width.
        screen->grid()->doLayout();
        bool sawOpen = false, sawEmpty = false;
        for (int row = 0; row < screen->grid()->model()->rowCount(); ++row) {
            auto* card = static_cast<TicketCard*>(screen->grid()->cardAt(row));
            // Not every row need have a card at this moment; rows without one are skipped.
            if (!card)
                continue;
            // Card and record are taken from the same grid row, so each badge is compared with its
            // own ticket's status.
            const auto* record = RecordListModel::recordOf(screen->grid()->model()->index(row, 0));
            const QString status = json::textOf(record->at("list_status"));
            if (status == "open") {
                QCOMPARE(card->statusBadge(), QStringLiteral("Open"));
                sawOpen = true;
            } else if (status.isEmpty()) {
                QCOMPARE(card->statusBadge(), QString());
                sawEmpty = true;
            }
            QVERIFY(card->days().endsWith(" days"));
        }
        // Because rows may be skipped, the loop could end without comparing a badge. These flags
        // make sure that one open and one empty status were really met.
        QVERIFY(sawOpen);
        QVERIFY(sawEmpty);
    }

    // Reopened over its cached page, the list lays itself out before the screen has its width: it
    // still shows the table. The chips take the header row's width. The table's Edit is a row action:
    // from any cell of the current row it opens the edit form on that record.
    void tableFromCacheAndEdit()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        {
            // The inner block destroys the first screen after its rows have arrived, so the second
            // one starts with the page already cached.
            auto first = showTicketViewScreen(QSize(1400, 800));
            QTRY_VERIFY(first.screen->tableShown() && first.screen->table()->model()->rowCount() > 0);
        }
        auto shown = showTicketViewScreen(QSize(1400, 800));
        TicketViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading() && screen->table()->model()->rowCount() > 0);
        testsupport::settle(50);
        QVERIFY(screen->tableShown());
        QVERIFY(!screen->grid()->isVisible());
        // Allows 20 px for margins; a strip that shrank to the width of its chips would fall
        // short.
        QVERIFY2(screen->strip()->width() > screen->listAreaWidth() - 20, qPrintable(QString::number(screen->strip()->width())));

        // Read before Edit is pressed, to be compared with the title of the form that opens.
        const QString number = tableText(screen, 1, TicketViewScreen::Ticket);
        screen->table()->setFocus();
        // The current cell is in Subject rather than Actions, to show that the row's action does
        // not depend on the column.
        screen->table()->setCurrentIndex(screen->table()->model()->index(1, TicketViewScreen::Subject));
        QAbstractButton* edit = nullptr;
        // The button is searched for from the table's parent. The assignment sits inside the
        // condition so that each retry searches again until the button exists and is visible.
        QTRY_VERIFY((edit = screen->table()->parentWidget()->findChild<QAbstractButton*>("rowAction0")) && edit->isVisible());
        QCOMPARE(edit->accessibleName(), QStringLiteral("Edit"));
        const QRect actions = screen->table()->visualRect(screen->table()->model()->index(1, TicketViewScreen::Actions));
        // The button's geometry is relative to its own parent while visualRect() uses viewport
        // coordinates, so the centre is mapped before the two are compared.
        QVERIFY(actions.contains(screen->table()->viewport()->mapFrom(edit->parentWidget(), edit->geometry().center())));
        edit->click();
        TicketEditScreen* opened = nullptr;
        QTRY_VERIFY((opened = shown.root->findChild<TicketEditScreen*>()));
        // The title is compared in capitals, "EDIT " and the ticket number, which ties the form to
        // row 1 and not to the first row.
        QCOMPARE(opened->findChild<QWidget*>("barTitle")->accessibleName(), (QStringLiteral("Edit ") + number).toUpper());
    }

    // A ticket the change log rewrites while the table shows: the table keeps its scroll position and
    // the selected ticket, and shows the new text.
    void changedTicketKeepsScrollAndSelection()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The window is low so that the rows do not fit; the check on the bar's maximum below
        // confirms there is something to scroll.
        auto shown = showTicketViewScreen(QSize(1400, 520));
        TicketViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading() && screen->table()->model()->rowCount() > 5);
        testsupport::settle(50);
        QVERIFY(screen->tableShown());
        QTableView* table = screen->table();
        QScrollBar* bar = table->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Selected before scrolling, since selecting a row can move the view by itself.
        table->selectRow(3);
        // Remembers the ticket's id, because a row number alone would not show that the same
        // ticket stays selected.
        const QString selected = json::textOf(screen->tableRecord(3)->at("id"));
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();

        // Another ticket's subject changes, as a sync writes it into the loaded rows.
        const int changedRow = 1;
        const QString changed = json::textOf(screen->tableRecord(changedRow)->at("id"));
        // A copy of the loaded rows is edited and then set as a whole, so the table has to keep
        // its state through a full replacement and not just a change of one cell.
        boost::json::array rows = screen->loader()->model()->toArray();
        for (auto& row : rows)
            if (json::textOf(row.at("id")) == changed)
                row.as_object()["subject"] = "Rewritten by the sync";
        screen->loader()->model()->setRows(rows);
        testsupport::settle(50);

        QCOMPARE(bar->value(), scrolled);
        const QModelIndexList selection = table->selectionModel()->selectedRows();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(json::textOf(screen->tableRecord(selection.first().row())->at("id")), selected);
        // Still found at row 1: the subject changed but not the creation date, so the order stays
        // the same.
        QCOMPARE(tableText(screen, changedRow, TicketViewScreen::Subject), QStringLiteral("Rewritten by the sync"));
    }

    // Where the desktop activates items on a single click, one tap on a row opens one details screen,
    // and a tap beside a row's Edit opens none.
    void oneTapOneScreen()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketViewScreen(QSize(1400, 800));
        TicketViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading() && screen->tableShown() && screen->table()->model()->rowCount() > 1);
        testsupport::settle(50);
        QTableView* table = screen->table();
        // With this hint one click emits both clicked and activated, so a screen that opened on
        // each would open twice.
        auto* style = new SingleClickStyle;
        // setStyle() does not take ownership; the table as parent keeps the style alive and
        // deletes it in the end.
        style->setParent(table);
        table->setStyle(style);
        const auto opened = [&shown] { return shown.root->findChildren<TicketDetailsScreen*>().size(); };

        const QRect actions = table->visualRect(table->model()->index(0, TicketViewScreen::Actions));
        // Four pixels from the cell's left edge lands inside the Actions cell but beside the
        // button, so neither details nor the edit form may open.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(actions.left() + 4, actions.center().y()));
        testsupport::settle(100);
        QCOMPARE(opened(), 0);
        QVERIFY(!shown.root->findChild<TicketEditScreen*>());

        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, TicketViewScreen::Subject)).center());
        QTRY_COMPARE(opened(), 1);
        testsupport::settle(100);
        // The wait above ends as soon as one screen exists. Counting again after a pause catches a
        // second one that opens late.
        QCOMPARE(opened(), 1);
    }

    // While a chip's page is read the list shows its loading state, without the search field; the rows
    // that come back bring it again.
    void searchHiddenWhileLoading()
    {
        testsupport::World world({.user = "staff"});
        QVERIFY(world.ready());
        auto shown = showTicketViewScreen(QSize(1400, 800));
        TicketViewScreen* screen = shown.screen;
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF12P1"));
        QTRY_VERIFY(!screen->loader()->isLoading());
        QTRY_VERIFY(screen->searchField()->isVisible());
        // Holding this request stops the load halfway; otherwise the loading state could be over
        // before it is checked.
        world.server().hold("api/checkUpdatesSince");
        screen->strip()->chip("13")->click();
        // Waits until the request has arrived at the server, so the checks below look at a load
        // that is really under way.
        QTRY_VERIFY(world.server().heldCount("api/checkUpdatesSince") > 0);
        QVERIFY(screen->loader()->isLoading());
        QVERIFY(screen->placeholder()->isVisible());
        QVERIFY(!screen->searchField()->isVisible());
        // The chips stay in place during the load, unlike the search field, so another filter can
        // still be picked.
        QVERIFY(screen->strip()->isVisible());
        world.server().release("api/checkUpdatesSince");
        QTRY_VERIFY(!screen->loader()->isLoading());
        QTRY_VERIFY(screen->searchField()->isVisible());
    }

    // As cards (the list area narrower than the table) the table is hidden and builds no cell elements;
    // widened, the table builds those of the rows in view. A rebuild leaves the grid of a table alone.
    void hiddenTableBuildsNoCells()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTicketViewScreen(QSize(900, 800));
        TicketViewScreen* screen = shown.screen;
        // The rows are counted in the proxy, so the missing cell widgets below come from the table
        // being hidden and not from an empty list.
        QTRY_VERIFY(!screen->loader()->isLoading() && screen->proxy()->rowCount() > 5);
        testsupport::settle(100);
        QVERIFY(!screen->tableShown());
        QCOMPARE(screen->table()->findChildren<QWidget*>("owners").size(), 0);

        shown.root->resize(1400, 800);
        QTRY_VERIFY(screen->tableShown());
        QTRY_VERIFY(!screen->table()->findChildren<QWidget*>("owners").isEmpty());
        // Installed after the switch to the table, so that just the rebuild is observed.
        ShowCounter grid(screen->grid());
        screen->rebuild();
        testsupport::settle(50);
        // A count is needed here: a grid shown and hidden again within the rebuild would already
        // be invisible at this point.
        QCOMPARE(grid.shows, 0);
    }

    void emptyList()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Both ways of reading tickets fail, and they are overridden before the screen is built so
        // that its first read already meets them.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        auto shown = showTicketViewScreen(QSize(1000, 700));
        TicketViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle(50);
        // The failed reads do not put the loader in its error state; with no rows to show, the
        // screen ends in the empty view.
        QVERIFY(!screen->loader()->hasError());
        QVERIFY(screen->emptyView()->isVisible());
        QVERIFY(!screen->searchField()->isVisible());
        QVERIFY(screen->strip()->isVisible());
        QStringList texts;
        // The labels may hold rich text, so tags are removed before the sentence is searched for;
        // the joined texts also serve as the failure message.
        for (auto* label : screen->emptyView()->findChildren<QLabel*>())
            texts << QString(label->text()).remove(QRegularExpression("<[^>]*>"));
        QVERIFY2(texts.join('|').contains("You have no tickets yet."), qPrintable(texts.join('|')));
    }

    // The staff user has filters 12 (active), 13 and 14 on the server.
    void chips()
    {
        testsupport::World world({.user = "staff"});
        QVERIFY(world.ready());
        auto shown = showTicketViewScreen(QSize(1400, 800));
        TicketViewScreen* screen = shown.screen;
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF12P1"));
        QTRY_VERIFY(!screen->loader()->isLoading());
        // QCOMPARE needs the same type on both sides, hence the std::size_t around the number.
        QCOMPARE(screen->strip()->filters().size(), std::size_t(3));
        QVERIFY(screen->strip()->isHighlighted("12"));
        QVERIFY(!screen->strip()->isAllSelected());
        const auto getFilter = world.server().requestsTo("api/getFilter");
        QVERIFY(!getFilter.isEmpty());
        // Under filter 12 only priority 3 is listed.
        QAbstractItemModel* table = screen->table()->model();
        // Without this the loop below would pass on an empty table.
        QVERIFY(table->rowCount() > 0);
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(json::textOf(screen->tableRecord(row)->at("priority")), QStringLiteral("3"));

        // A chip tap activates it on the server and reads its page.
        world.server().clearRequests();
        screen->strip()->chip("13")->click();
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF13P1"));
        QTRY_VERIFY(!world.server().requestsTo("api/setActiveFilter").isEmpty());
        QVERIFY(world.server().requestsTo("api/setActiveFilter").first().query.toString().contains("13"));
        QTRY_VERIFY(screen->strip()->isHighlighted("13"));
        QVERIFY(!screen->strip()->isHighlighted("12"));

        // "All" resets and reads the page without a filter.
        screen->strip()->allChip()->click();
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF0P1"));
        QTRY_VERIFY(!world.server().requestsTo("api/resetAllFilter").isEmpty());
        QVERIFY(screen->strip()->isAllSelected());

        // Delete the active chip: gone, the list and "All" as they were.
        const auto tapped = [&](const testsupport::RepliesSeen& replies) {
            // The tap's activation and the chips' reload after it have ended.
            return replies.allAnswered("api/setActiveFilter") && replies.allAnswered("api/getFilter");
        };
        // Held in an optional so that a fresh watcher can take its place before the next chip tap,
        // further down.
        std::optional<testsupport::RepliesSeen> replies(std::in_place, world.server());
        screen->strip()->chip("14")->click();
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF14P1"));
        QTRY_VERIFY(!screen->loader()->isLoading());
        // The activation and the reload of the chips must be over before the deletion; a late
        // reload could otherwise change the strip while it is being checked.
        QVERIFY(tapped(*replies));
        const int rows = table->rowCount();
        world.server().clearRequests();
        screen->strip()->closeMark("14")->click();
        QWidget* dialog = nullptr;
        // Despite its name the variable ends up holding the dialog's Delete button, found by its
        // text and visibility. The search repeats until the dialog has come up.
        QTRY_VERIFY((dialog = [&]() -> QWidget* {
            for (auto* button : shown.root->findChildren<QAbstractButton*>())
                if (button->text() == QLatin1String("Delete") && button->isVisible())
                    return button;
            return nullptr;
        }()));
        static_cast<QAbstractButton*>(dialog)->click();
        QTRY_VERIFY(!world.server().requestsTo("api/deleteFilter").isEmpty());
        QTRY_COMPARE(screen->strip()->filters().size(), std::size_t(2));
        QVERIFY(!screen->strip()->isAllSelected());
        QCOMPARE(table->rowCount(), rows);
        // Deleting the chip of the page on view does not switch pages: the key still names filter
        // 14 and the rows stay.
        QCOMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF14P1"));

        // The active filter reset elsewhere: a refresh reads the page without a filter and lights "All".
        replies.emplace(world.server());
        screen->strip()->chip("13")->click();
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF13P1"));
        QTRY_VERIFY(!screen->loader()->isLoading());
        QVERIFY(tapped(*replies));
        // Set once the tap has been fully handled, so that it is the refresh, and not the tap,
        // that learns there is no active filter.
        world.server().setOverride("api/getActiveFilterV2", {.body = "{}"});
        screen->refresh();
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF0P1"));
        QTRY_VERIFY(screen->strip()->isAllSelected());
    }

    // The saved filters fail to load while the active one is read: its page is read with its own
    // criteria, never every ticket under its key.
    void activeFilterWithoutSavedList()
    {
        testsupport::World world({.user = "staff"});
        QVERIFY(world.ready());
        world.server().setOverride("api/getFilter", {.status = 500});
        // With this path failing too, the page has to be read through fetchData, whose body shows
        // the criteria that were sent.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        auto shown = showTicketViewScreen(QSize(1400, 800));
        TicketViewScreen* screen = shown.screen;
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF12P1"));
        QTRY_VERIFY(!world.server().requestsTo("api/fetchData").isEmpty());
        QTRY_VERIFY(!screen->loader()->isLoading());
        // The same body as in the "filter 12" row of listBody_data: the criteria came with the
        // active filter, since the saved list could not be loaded.
        QCOMPARE(QString::fromUtf8(world.server().requestsTo("api/fetchData").constLast().body),
                 QStringLiteral(R"({"model":"Ticket","page":1,"filters":[{"value":["3"],"attribute":"priority"}]})"));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        // Gives four rows, from "800-en" to "1400-ar"; the narrow width shows cards and the wide
        // one leaves room for the table.
        for (int width : {800, 1400})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%d-%s", width, locale) << "staff" << width << locale;
    }
    void pictures()
    {
        QFETCH(QString, user);
        QFETCH(int, width);
        QFETCH(QString, locale);
        testsupport::World world({.user = user});
        QVERIFY(world.ready());
        Clock::setNow(QDateTime::fromString("2026-12-14T19:00:00Z", Qt::ISODate).toLocalTime());
        auto shown = showTicketViewScreen(QSize(width, 800), locale);
        TicketViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        QTRY_VERIFY(!screen->priorityNames.empty());
        // The staff user starts under filter 12. Tapping "All" brings the full list into the
        // picture, and the key below confirms that its page is the one loaded.
        screen->strip()->allChip()->click();
        QTRY_COMPARE(screen->loader()->dataKey(1), QStringLiteral("TicketF0P1"));
        QTRY_VERIFY(!screen->loader()->isLoading());
        // The strip and the cards settle after the page arrives; pick the widgets to check after that.
        testsupport::settle(400);
        const QString name = QStringLiteral("tickets-%1-%2").arg(width).arg(locale);
        // The widget to check depends on the layout. In the grid it is the first card, which may
        // be null, so the check after it reports the layout, width and row count.
        QWidget* key = screen->tableShown() ? static_cast<QWidget*>(screen->table()) : screen->grid()->cardAt(0);
        QVERIFY2(key,
                 qPrintable(QStringLiteral("table %1, grid %2, width %3, rows %4")
                                .arg(screen->tableShown())
                                .arg(screen->grid()->isVisible())
                                .arg(screen->listAreaWidth())
                                .arg(screen->proxy()->rowCount())));
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, key, screen->strip()->allChip());
    }
};

// The test class is declared in this .cpp, so its moc output has to be included here as well;
// without it the program would not link.
QUENRIDGE_TEST_MAIN(TestTicketViewScreen)
#include "tst_ticket_view_screen.moc"
