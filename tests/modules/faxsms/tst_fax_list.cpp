// The fax conversations list against the devserver: the start sequence and the service switch, the
// status chips and the search, the cards, a status or owner chosen on a card, and the list read's
// outcomes.

#include "test_main.h"
#include "replies_seen.h"
#include "faxsms_fixture.h"

#include "modules/fax/fax_disabled_screen.h"
#include "modules/fax/fax_view_screen.h"
#include "shared/list/module_list_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "widgets/search/search_field_with_filter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <qcoro/qcorotask.h>

using FaxSession = faxtest::Session;
using faxtest::idsOf;
using faxtest::openList;

namespace {

// Status codes as text, in the order of the rows.
QStringList statusesOf(const boost::json::array& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << json::textOf(row.as_object().at("status"));
    return out;
}

// Finds a card by its record's id. The grid is laid out first so that cards exist for the current
// rows; an id that is not among the rows gives null, which callers check where it matters. The
// cast relies on the fax list putting nothing but FaxCard in its grid.
FaxCard* cardOf(FaxViewScreen* screen, const QString& id)
{
    auto* grid = screen->list()->grid();
    grid->doLayout();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const auto* record = RecordListModel::recordOf(grid->model()->index(row, 0));
        if (record && json::textOf(record->at("id")) == id)
            return static_cast<FaxCard*>(grid->cardAt(row));
    }
    return nullptr;
}

// A small record with an owner and no messages. The client is null unless one is given, which
// differs from an empty client object: the title treats the two differently.
boost::json::object groupWith(int id, int status, const char* remote, boost::json::value client = nullptr)
{
    return {{"id", id},         {"remote", remote}, {"client", std::move(client)},
            {"status", status}, {"assigned_to", 1}, {"messages", boost::json::array()}};
}

// The button opens the field before anything is typed. Keys are sent one at a time, so the field
// reacts as it would to a user, and the pause lets the search finish before the caller reads the
// rows.
void search(FaxViewScreen* screen, const QString& text)
{
    screen->searchField()->findChild<QToolButton*>("searchButton")->click();
    auto* field = screen->searchField()->findChild<QLineEdit*>("searchField");
    QTest::keyClicks(field, text);
    testsupport::settle();
}

} // namespace

// The tests change the server's store or its answers before opening the screen, because the first
// read starts when the screen opens.
class TestFaxList : public QObject {
    Q_OBJECT

private slots:
    void freshScreenShowsNewOnly()
    {
        FaxSession session;
        auto* screen = openList<FaxViewScreen>(session);
        QVERIFY(!screen->disabledPage());
        // 10 is the code of "New". Chips stand at their code divided by ten, so this one is at
        // position 1 and "All", code 0, at position 0.
        QCOMPARE(screen->statusFilter, 10);
        QVERIFY(screen->chips()->findChildren<QPushButton*>("statusChip").value(1)->property("selected").toBool());
        const auto shown = screen->shownGroups();
        QVERIFY(!shown.empty());
        // Builds a list of the same length filled with "10", so a single row of another status
        // fails the comparison.
        QCOMPARE(statusesOf(shown), QStringList(shown.size(), QStringLiteral("10")));
        // The seed holds more than a page; only page 1 is read.
        QCOMPARE(screen->list()->loader()->model()->rowCount(), 10);
        // The key under which the first page is kept; listRead() plants a broken page under the
        // same key.
        QCOMPARE(screen->list()->loader()->dataKey(1), QStringLiteral("FaxGroupF0P1"));
        QVERIFY(screen->searchField()->isVisible());
        // Every chip shows its own status; "All" shows the whole page.
        for (auto [status, count] : {std::pair{0, 10}, {20, -1}, {30, -1}, {40, -1}}) {
            // The position follows from the code: 0 is chip 0, 20 is chip 2, 40 is chip 4. A count
            // of -1 means that the number of rows is left open and their statuses are checked
            // instead.
            screen->chips()->findChildren<QPushButton*>("statusChip").value(status / 10)->click();
            testsupport::settle();
            const auto rows = screen->shownGroups();
            if (count >= 0)
                QCOMPARE(int(rows.size()), count);
            else {
                // Without this, an empty result would match an empty expected list and pass.
                QVERIFY(!rows.empty());
                QCOMPARE(statusesOf(rows), QStringList(rows.size(), QString::number(status)));
            }
        }
    }

    void chipWithoutMatchAndNoConversation()
    {
        FaxSession session;
        auto& groups = session.server().store().records("FaxGroup");
        // Replaces the seed with one "New" conversation, so a filter of 40 matches nothing
        // although the list is not empty.
        groups = boost::json::array{groupWith(1, 10, "+1 416 555 0110")};
        auto* screen = openList<FaxViewScreen>(session);
        screen->setStatusFilter(40);
        testsupport::settle();
        QVERIFY(screen->shownGroups().empty());
        QVERIFY(!screen->list()->grid()->isVisible());
        // The empty view is kept for a list without any conversation. A chip that matches nothing
        // leaves the area blank.
        QVERIFY(!screen->list()->emptyView()->isVisible());
    }

    void noConversationShowsEmptyView()
    {
        FaxSession none;
        // Emptied before the screen opens, so the first read already finds nothing.
        none.server().store().records("FaxGroup").clear();
        auto* empty = openList<FaxViewScreen>(none);
        QVERIFY(empty->list()->emptyView()->isVisible());
        // With no conversations there is nothing to search, so the field is hidden too.
        QVERIFY(!empty->searchField()->isVisible());
    }

    void serviceSwitch_data()
    {
        QTest::addColumn<QString>("faxEnable"); // JSON value; "" absent; "none": no authUser at all
        QTest::addColumn<bool>("enabled");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        // The service counts as enabled only when the field is there and true; a missing field or
        // a missing user switches it off.
        QTest::newRow("absent") << "" << false;
        QTest::newRow("no user record") << "none" << false;
    }
    void serviceSwitch()
    {
        QFETCH(QString, faxEnable);
        QFETCH(bool, enabled);
        FaxSession session;
        if (faxEnable == "none") {
            QCoro::waitFor(HiveService::deleteData("authUser", session::Work::now()));
        } else {
            // The signed-in world must have stored this record, since value() throws without it.
            // The field is erased first, so the "absent" row really has none.
            auto user = QCoro::waitFor(HiveService::readData("authUser")).value().as_object();
            user.erase("fax_enable");
            // Parsed as JSON, so the record gets a boolean and not the text "true".
            if (!faxEnable.isEmpty())
                user["fax_enable"] = *json::parse(std::string_view(faxEnable.toStdString()));
            QCoro::waitFor(HiveService::writeData("authUser", user, session::Work::now()));
        }
        // Requests made while signing in must not count against the disabled screen.
        session.server().clearRequests();
        auto* screen = openList<FaxViewScreen>(session);
        // The switch is read from local storage by a coroutine, so its value may arrive after the
        // screen is shown.
        QTRY_COMPARE(screen->isFaxEnabled, enabled);
        testsupport::settle();
        QCOMPARE(screen->disabledPage() != nullptr, !enabled);
        QCOMPARE(screen->list()->isVisible(), enabled);
        if (!enabled) {
            QVERIFY(screen->disabledPage()->isVisible());
            QVERIFY(testsupport::findByText(screen->disabledPage(), "Fax Service Disabled"));
            QVERIFY(screen->disabledPage()->backButton()->isVisible());
            // Nothing is read for a disabled service.
            QTest::qWait(100);
            // Checked after a wait, as a lookup started late would otherwise be missed.
            QVERIFY(session.server().requestsTo("api/getEmployees").isEmpty());
        }
    }

    // Without a client the title is the number alone. With one, the first word of the name comes
    // before it, so "Jane Q Doe" gives "Jane : +1 555 0100"; a client without a name still leaves
    // the separator.
    void titles()
    {
        boost::json::object jane{{"name", "Jane Q Doe"}};
        QCOMPARE(FaxViewScreen::titleOf(groupWith(1, 10, "+1 555 0100")), QStringLiteral("+1 555 0100"));
        QCOMPARE(FaxViewScreen::titleOf(groupWith(1, 10, "+1 555 0100", jane)), QStringLiteral("Jane : +1 555 0100"));
        QCOMPARE(FaxViewScreen::titleOf(groupWith(1, 10, "+1 555 0100", boost::json::object{})), QStringLiteral(" : +1 555 0100"));
        // The number of columns grows with the width, from 1 at 300 to 4 at 1500, and 2000 still
        // gives 4.
        for (auto [width, columns] : {std::pair{1500, 4}, {1050, 3}, {300, 1}, {2000, 4}, {700, 2}})
            QCOMPARE(ModuleListScreen::familyColumns(width), columns);
    }

    void cardOfFiveMessages()
    {
        FaxSession session(QStringLiteral("en"), QSize(1500, 900));
        // Changed in the store before the screen reads it. The owner box then has its choices but
        // none selected, which is index -1 below.
        session.server().store().find("FaxGroup", "12")->insert_or_assign("assigned_to", 99); // no employee carries it
        auto* screen = openList<FaxViewScreen>(session);
        QCOMPARE(screen->list()->grid()->columnCount(), 4);
        FaxCard* card = cardOf(screen, "12");
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("Jane : +1 416 555 0194"));
        QCOMPARE(card->totalLabel()->text(), QStringLiteral("Total Faxes : 5"));
        // The card counts five faxes but shows tiles for two of them.
        QCOMPARE(card->tiles().size(), 2);
        QCOMPARE(card->statusBox()->currentText(), QStringLiteral("New"));
        QCOMPARE(card->ownerBox()->currentIndex(), -1);
        QCOMPARE(card->ownerBox()->count(), 12); // the employees "getEmployees" lists
        const auto* tileTitle = card->tiles().at(0)->findChild<QLabel*>("tileTitle");
        QCOMPARE(tileTitle->text(), QStringLiteral("Incoming Fax at 2026-12-12 04:40 PM"));
    }

    // A title held to 250 starts at the card's leading edge, with the boxes under it, however wide the card.
    void titleAtLeadingEdge_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::newRow("en 2 wide columns") << "en" << 1040;
        QTest::newRow("en 4 columns") << "en" << 1500;
        QTest::newRow("ar 2 wide columns") << "ar" << 1040;
        QTest::newRow("ar 1 column") << "ar" << 690;
    }
    // Compares the title's edge with that of the status box below it, in both reading directions
    // and with narrow and wide cards.
    void titleAtLeadingEdge()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        FaxSession session(locale, QSize(width, 900));
        auto* screen = openList<FaxViewScreen>(session);
        FaxCard* card = cardOf(screen, "12");
        QVERIFY(card);
        testsupport::settle();
        // Both rectangles are mapped to the card's coordinates, since the two widgets may sit in
        // different parents.
        const QRect title(card->titleLabel()->mapTo(card, QPoint()), card->titleLabel()->size());
        const QRect status(card->statusBox()->mapTo(card, QPoint()), card->statusBox()->size());
        // Arabic mirrors the card, so its leading edge is the right one.
        if (locale == QLatin1String("ar"))
            QCOMPARE(title.right(), status.right());
        else
            QCOMPARE(title.left(), status.left());
        // The label must be wide enough for its full text, yet stay within 250.
        QVERIFY(title.width() >= card->titleLabel()->fontMetrics().horizontalAdvance(card->titleLabel()->text()));
        QVERIFY(title.width() <= 250);
    }

    void choiceOnCard_data()
    {
        QTest::addColumn<int>("editStatus"); // 0: the devserver's own answer
        QTest::addColumn<QString>("afterRead");
        // The list shows "New" conversations, so a stored change to "Active" takes the card out of
        // it. A refusal must bring the old status back.
        QTest::newRow("stored") << 0 << "gone";
        QTest::newRow("refused 422") << 422 << "New";
    }
    void choiceOnCard()
    {
        QFETCH(int, editStatus);
        QFETCH(QString, afterRead);
        FaxSession session;
        auto* screen = openList<FaxViewScreen>(session);
        if (editStatus)
            session.server().setOverride("api/edit", {.status = editStatus, .body = R"({"message":"The status is invalid."})"});
        session.server().clearRequests();
        FaxCard* card = cardOf(screen, "12");
        QVERIFY(card);
        const int active = card->statusBox()->findData("20");
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the test emits it itself.
        card->statusBox()->setCurrentIndex(active);
        emit card->statusBox()->activated(active);
        // The card shows the choice at once.
        QCOMPARE(cardOf(screen, "12")->statusBox()->currentText(), QStringLiteral("Active"));
        // The list is read again after the edit. Either request may serve that read, so the wait
        // accepts both.
        QTRY_VERIFY(!session.server().requestsTo("api/fetchData").isEmpty() ||
                    !session.server().requestsTo("api/getModulesData").isEmpty());
        QTRY_VERIFY(!screen->list()->loader()->isLoading());
        // Leaves time for a repeated edit to arrive before the requests are counted.
        testsupport::settle(200);
        const auto edits = session.server().requestsTo("api/edit");
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits[0].query.queryItemValue("model"), QStringLiteral("FaxGroup"));
        QCOMPARE(edits[0].query.queryItemValue("id"), QStringLiteral("12"));
        // The status goes as the text "20", and no other field of the record goes with it.
        QCOMPARE(edits[0].json(), json::parse(std::string_view(R"({"status":"20"})")));
        QVERIFY(!session.server().requestsTo("api/isModulesUpdated").isEmpty());
        if (afterRead == "gone") {
            // The reread list no longer holds the card, as its status left the chosen filter.
            QTRY_VERIFY(!idsOf(screen->shownGroups()).contains("12"));
            QCOMPARE(session.bars.last(), QStringLiteral("Updated successfully"));
        } else {
            QTRY_COMPARE(cardOf(screen, "12")->statusBox()->currentText(), afterRead);
            // Just the beginning is compared, since the server's reason follows it.
            QVERIFY(session.bars.last().startsWith("Failed to update FaxGroup"));
        }
        // An owner chosen goes as "assigned_to", the id as text.
        session.server().clearOverrides();
        // Cleared so that the count below starts from zero and the status edit is not included.
        session.server().clearRequests();
        screen->chooseValue("5", "assigned_to", "2");
        QTRY_COMPARE(session.server().requestsTo("api/edit").size(), 1);
        QCOMPARE(session.server().requestsTo("api/edit")[0].json(), json::parse(std::string_view(R"({"assigned_to":"2"})")));
        // An empty choice sends nothing, so the count must still be one after the wait.
        screen->chooseValue("5", "assigned_to", "");
        QTest::qWait(100);
        QCOMPARE(session.server().requestsTo("api/edit").size(), 1);
    }

    // Three conversations with different statuses, two of them with "555" in the number, show
    // whether the search or the chip decides what is listed.
    void searchUnderAnyChip()
    {
        FaxSession session;
        auto& groups = session.server().store().records("FaxGroup");
        groups = boost::json::array{groupWith(1, 10, "+1 416 555 0110"), groupWith(2, 40, "+1 905 555 0120"),
                                    groupWith(3, 20, "+44 20 7946 0000")};
        auto* screen = openList<FaxViewScreen>(session);
        QCOMPARE(idsOf(screen->shownGroups()), QStringList{"1"});
        // No conversation has this status, so whatever the search finds was found regardless of
        // the chip.
        screen->setStatusFilter(30);
        search(screen, "555");
        QCOMPARE(idsOf(screen->shownGroups()), (QStringList{"2", "1"})); // newest first
        // Closing the search shows every conversation; a chip filters again.
        screen->searchField()->findChild<QToolButton*>("closeButton")->click();
        testsupport::settle();
        // The chip set before the search does not take effect again by itself; all three stay
        // listed until a chip is chosen.
        QCOMPARE(idsOf(screen->shownGroups()), (QStringList{"3", "2", "1"}));
        screen->setStatusFilter(20);
        QCOMPARE(idsOf(screen->shownGroups()), QStringList{"3"});
    }

    void listRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shows");
        // The row names are not the HTTP statuses, which stand in the third column. A failed read
        // of the list gives the empty view, while an answer of the wrong shape gives the busy
        // page.
        QTest::newRow("300") << "api/fetchData" << 500 << QByteArray("{}") << "empty";
        QTest::newRow("400") << "api/checkUpdatesSince" << 200 << QByteArray(R"({"x":1})") << "busy";
        // The inner "data" is an object where the list expects an array of records.
        QTest::newRow("data not a list") << "cache" << 200 << QByteArray(R"({"data":{"data":{"id":1}}})") << "busy";
    }
    void listRead()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shows);
        FaxSession session;
        // These two are made to fail so that they cannot supply rows in place of the answer under
        // test.
        session.server().setOverride("api/getDataForChangedModels", {.status = 500});
        session.server().setOverride("api/getModulesData", {.status = 500});
        // "cache" is not a request path: this row writes its body into local storage under the
        // first page's key, and its status is not used.
        if (path == "cache")
            QCoro::waitFor(HiveService::writeData("FaxGroupF0P1", *json::parse(body), session::Work::now()));
        else
            session.server().setOverride(path, {.status = status, .body = body});
        auto* screen = openList<FaxViewScreen>(session);
        if (shows == "empty") {
            QVERIFY(screen->list()->emptyView()->isVisible());
            QVERIFY(!screen->list()->errorPage());
        } else {
            // The error page may not exist at all, so the pointer is tested before its visibility.
            QVERIFY(screen->list()->errorPage() && screen->list()->errorPage()->isVisible());
            QVERIFY(testsupport::findByText(screen->list()->errorPage(), "Sorry, The server is busy"));
        }
    }

    void lookupFailureKeepsOptions()
    {
        FaxSession session;
        auto* screen = openList<FaxViewScreen>(session);
        const std::size_t employees = 12; // the employees "getEmployees" lists
        QCOMPARE(screen->employeeOptions.size(), employees);
        QCOMPARE(screen->faxStateOptions.size(), std::size_t(4));
        // One failure has a JSON body and the other has not; neither may wipe the options already
        // loaded.
        session.server().setOverride("api/getEmployees", {.status = 500, .body = "{}"});
        session.server().setOverride("api/getFaxState", {.status = 500, .body = "oops"});
        // Runs the lookups again on the open screen and waits for them, so the next checks see the
        // state after both failures.
        QCoro::waitFor(screen->initialFetch());
        QCOMPARE(screen->employeeOptions.size(), employees);
        QCOMPARE(screen->faxStateOptions.size(), std::size_t(4));
        // Failing from the start leaves the boxes empty.
        FaxSession failing;
        // A second session whose first employee lookup already fails, so there are no earlier
        // options to keep.
        failing.server().setOverride("api/getEmployees", {.status = 500, .body = "{}"});
        auto* fresh = openList<FaxViewScreen>(failing);
        QVERIFY(fresh->employeeOptions.empty());
        // The card is still built without the lookup; just its owner box has no choices.
        QCOMPARE(cardOf(fresh, "12")->ownerBox()->count(), 0);
    }

    // The lookups answer after the cards were bound: the cards in view offer the new choices at once,
    // with the record's own choice selected.
    void lookupsArrivingLateRebindCards()
    {
        FaxSession session;
        session.server().setOverride("api/getEmployees", {.status = 500, .body = "{}"});
        session.server().setOverride("api/getFaxState", {.status = 500, .body = "oops"});
        auto* screen = openList<FaxViewScreen>(session);
        // The pointer is kept to the end: the checks below need this same card to be updated, not
        // a replacement found later.
        FaxCard* card = cardOf(screen, "12");
        QVERIFY(card);
        QCOMPARE(card->ownerBox()->count(), 0);
        QCOMPARE(card->statusBox()->count(), 0);
        session.server().clearOverrides();
        // Called directly, now that the overrides are gone, while the list itself is not read
        // again.
        QCoro::waitFor(screen->fetchEmployees());
        QCoro::waitFor(screen->getFaxState());
        QCOMPARE(card->ownerBox()->count(), 12); // the employees "getEmployees" lists
        QCOMPARE(card->statusBox()->count(), 4);
        // Filling a box must not lose the record's status, so "New" has to be selected once the
        // choices exist.
        QCOMPARE(card->statusBox()->currentText(), QStringLiteral("New"));
    }

    void olderReadAnsweringLastIsDropped()
    {
        FaxSession session;
        session.server().setOverride("api/getDataForChangedModels", {.status = 500});
        session.server().setOverride("api/getModulesData", {.status = 500});
        // The first read is answered late, and with a failure; the second at once.
        session.server().setOverride("api/fetchData", {.status = 500, .body = "{}", .delay = std::chrono::milliseconds(400)});
        // Created before the screen opens, so that it sees the first read's reply as well.
        const testsupport::RepliesSeen replies(session.server());
        auto* screen = session.open(new FaxViewScreen);
        QTRY_COMPARE(session.server().requestsTo("api/getFaxState").size(), 1);
        // The answer is replaced only when the first read is already with the server; sooner, that
        // read could get the quick answer and no late one would be left.
        QTRY_VERIFY(replies.asked("api/fetchData") >= 1); // the first read is on its way, to be answered late
        session.server().setOverride("api/fetchData",
                                     {.status = 200, .body = R"({"data":{"data":[{"id":80,"status":10,"remote":"latest"}]}})"});
        // The second read returns while the first is still delayed by 400 ms. Its record has
        // status 10, so it passes the screen's starting filter.
        QCoro::waitFor(screen->fetchData());
        QCOMPARE(idsOf(screen->shownGroups()), QStringList{"80"});
        // Makes sure that both reads have been answered, so the checks below come after the late
        // failure.
        QVERIFY(replies.allAnswered("api/fetchData", 2));
        QCOMPARE(idsOf(screen->shownGroups()), QStringList{"80"});
        // A failed read normally shows the empty view, as listRead() checks, so a visible one here
        // would mean that the late failure was applied.
        QVERIFY(!screen->list()->emptyView()->isVisible());
    }
};

QUENRIDGE_TEST_MAIN(TestFaxList)
#include "tst_fax_list.moc"
