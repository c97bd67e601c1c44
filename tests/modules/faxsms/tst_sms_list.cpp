// The SMS conversations list and the SMS filter editor against the devserver: the service switch, the
// saved filters with "All", the page keys and body, the cards, the search, the list read's outcomes and
// overlapping reads; the editor's body and its refusals.

#include "test_main.h"
#include "replies_seen.h"
#include "faxsms_fixture.h"
#include "ui/navigator.h"

#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/sms_chat/SmsChat_view_screen.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/local/hive_service.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/search/search_field_with_filter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using FaxSession = faxtest::Session;
using faxtest::idsOf;
using faxtest::openList;

namespace {

// Only for literals known to hold a JSON object: the parse result is dereferenced without a check.
boost::json::object parsed(std::string_view text)
{
    return json::parse(text)->as_object();
}

// Makes one filter the active one by editing the server's records, with no request. Every other
// filter is set to 0, so at most one stays active, and an unknown id leaves none. Call it before
// the list is opened, which reads the active filter then. The ids are compared as text.
void activate(FaxSession& session, int filterId)
{
    for (auto& entry : session.server().store().records("Filter"))
        entry.as_object()["active"] = json::textOf(entry.as_object().at("id")) == QString::number(filterId) ? 1 : 0;
}

// Searches all widgets of the application, because a dialog's button need not be a child of the
// screen under test. Hidden buttons are skipped, so a null result also tells that the dialog has
// closed.
QPushButton* visibleButton(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->objectName() == name && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

// cards() binds records to a bare SmsCard; the other tests each open a FaxSession. Where a test
// needs the page to come from "api/fetchData", it first makes "api/getModulesData" and
// "api/getDataForChangedModels" fail, so that the loader falls back to it.
class TestSmsList : public QObject {
    Q_OBJECT

private slots:
    // The column holds raw JSON, so that the number 1, the string "1" and true arrive as three
    // different types. All three must switch the service on.
    void serviceSwitch_data()
    {
        QTest::addColumn<QString>("smsChat"); // JSON; "" absent
        QTest::addColumn<bool>("enabled");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("\"1\"") << "\"1\"" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("absent") << "" << false;
    }
    void serviceSwitch()
    {
        QFETCH(QString, smsChat);
        QFETCH(bool, enabled);
        FaxSession session;
        // The switch is part of the locally stored user, so the record is changed and written back
        // before the list is opened.
        auto user = QCoro::waitFor(HiveService::readData("authUser")).value().as_object();
        // Erasing first makes the "absent" row a record without the key, not one with an empty
        // value.
        user.erase("sms_chat");
        if (!smsChat.isEmpty())
            user["sms_chat"] = *json::parse(std::string_view(smsChat.toStdString()));
        QCoro::waitFor(HiveService::writeData("authUser", user, session::Work::now()));
        // Drops what was requested so far, so the check for "api/getFilter" below sees the list's
        // requests alone.
        session.server().clearRequests();
        auto* screen = openList<SmschatViewScreen>(session);
        QTRY_COMPARE(screen->isSmsEnabled, enabled);
        testsupport::settle();
        QCOMPARE(screen->list()->isVisible(), enabled);
        // The disabled page exists only while the service is off; otherwise the accessor returns
        // null.
        QCOMPARE(screen->disabledPage() != nullptr, !enabled);
        if (!enabled) {
            QVERIFY(testsupport::findByText(screen->disabledPage(), "SMS Service Disabled"));
            // A request sent by mistake needs a moment to arrive. Checked at once, its absence
            // would prove little.
            QTest::qWait(100);
            QVERIFY(session.server().requestsTo("api/getFilter").isEmpty());
        }
    }

    // The page key is built from the model, the filter id after "F" and the page after "P". With
    // no active filter the id is 0, so page 1 has the key "ChatgroupF0P1".
    void keysAndBody_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("key");
        QTest::newRow("no active filter") << 0 << "ChatgroupF0P1";
        QTest::newRow("active filter 12") << 12 << "ChatgroupF12P1";
    }
    void keysAndBody()
    {
        QFETCH(int, active);
        QFETCH(QString, key);
        FaxSession session;
        if (active) {
            // Filter 12 is created already active and before the list opens, so the screen finds
            // it in its first read of the filters.
            session.server().store().create(
                "Filter", parsed(R"({"id":12,"name":"Twelve","filter_model":"App\\Models\\Chatgroup","user_id":1,"active":1,
                                                                 "filter":{"filters":[{"value":["0"],"attribute":"status"}]}})"));
        }
        // The page is read from "fetchData", so that its body shows.
        session.server().setOverride("api/getModulesData", {.status = 500});
        session.server().setOverride("api/getDataForChangedModels", {.status = 500});
        auto* screen = openList<SmschatViewScreen>(session);
        QCOMPARE(screen->activeFilterId(), active ? QString::number(active) : QStringLiteral("0"));
        QCOMPARE(screen->isAllSelected(), active == 0);
        QCOMPARE(screen->list()->loader()->dataKey(1), key);
        // The body is the same in both rows: the active filter is not sent, since the server
        // applies it by itself. The bytes are compared, so the order of the keys counts too.
        // value(0) yields an empty request if none was made, which fails the comparison without a
        // crash.
        QCOMPARE(session.server().requestsTo("api/fetchData").value(0).body, QByteArray(R"({"model":"Chatgroup","page":1})"));
        // The server starts with two saved filters; the row with an active one adds a third.
        QCOMPARE(screen->strip()->filters().size(), std::size_t(active ? 3 : 2));
        if (active)
            QVERIFY(screen->strip()->isHighlighted("12"));
        QVERIFY(!screen->shownRows().empty());
    }

    void chipsAndAll()
    {
        FaxSession session;
        auto* screen = openList<SmschatViewScreen>(session);
        QVERIFY(screen->isAllSelected());
        // From here on the counts belong to the clicks below and not to the opening of the list.
        session.server().clearRequests();
        // handleItemClick is a coroutine, so waitFor runs the event loop until the activation has
        // finished.
        QCoro::waitFor(screen->handleItemClick("2"));
        QCOMPARE(screen->activeFilterId(), QStringLiteral("2"));
        QVERIFY(!screen->isAllSelected());
        QVERIFY(screen->strip()->isHighlighted("2"));
        const auto activation = session.server().requestsTo("api/setActiveFilter");
        QCOMPARE(activation.size(), 1);
        // The query names the model as plain "Chatgroup", while a stored filter carries it as
        // "App\\Models\\Chatgroup".
        QCOMPARE(activation[0].query.queryItemValue("filter_model"), QStringLiteral("Chatgroup"));
        QCOMPARE(activation[0].query.queryItemValue("filter_id"), QStringLiteral("2"));
        QTRY_COMPARE(screen->list()->loader()->dataKey(1), QStringLiteral("ChatgroupF2P1"));
        // The server applies the saved filter: only spam.
        QTRY_COMPARE(idsOf(screen->shownRows()), QStringList{"4"});
        // Returning to "All" puts the page key back to filter 0 and tells the server once, after
        // which the unfiltered page of ten rows comes back.
        QCoro::waitFor(screen->resetFilter());
        QVERIFY(screen->isAllSelected());
        QCOMPARE(screen->list()->loader()->dataKey(1), QStringLiteral("ChatgroupF0P1"));
        QCOMPARE(session.server().requestsTo("api/resetAllFilter").size(), 1);
        QTRY_VERIFY(screen->shownRows().size() == 10);
    }

    // The filter editor rises from the bottom edge and then stands in the screen's place.
    void editorSlidesIn()
    {
        FaxSession session;
        auto* screen = openList<SmschatViewScreen>(session);
        // slideDuration is static and so shared by all screens of the class. It is lengthened to
        // give the polling below time to catch the editor halfway, and put back to 300 at the end
        // for the tests that follow.
        SmschatViewScreen::slideDuration = 400;
        auto* navigator = ui::Navigator::of(screen);
        QVERIFY(navigator);
        emit screen->strip()->editorTapped();
        auto* editor = qobject_cast<SmsChatCreateFilterScreen*>(navigator->topScreen());
        QVERIFY(editor);
        // Checked right after the tap, before the animation has moved far: the editor still starts
        // in the lower half of the navigator.
        QVERIFY(editor->y() > navigator->height() / 2);
        // Needs a position strictly between the top edge and the middle. An editor that jumped
        // straight to its place would never satisfy it.
        QTRY_VERIFY(editor->y() > 0 && editor->y() < navigator->height() / 2);
        // The backdrop label exists only during the slide; the last check waits for it to be
        // removed, so that nothing stays behind the editor.
        QVERIFY(navigator->findChild<QLabel*>("slideBackdrop"));
        QTRY_COMPARE(editor->pos(), QPoint(0, 0));
        QTRY_VERIFY(!navigator->findChild<QLabel*>("slideBackdrop"));
        SmschatViewScreen::slideDuration = 300;
    }

    void deletingChips()
    {
        FaxSession session;
        // Set in the server's records before the list opens, so the screen starts with filter 1
        // active.
        activate(session, 1);
        auto* screen = openList<SmschatViewScreen>(session);
        QCOMPARE(screen->activeFilterId(), QStringLiteral("1"));
        // Remembered before the delete, to show afterwards that the rows were neither reloaded
        // with other content nor cleared.
        const QStringList rows = idsOf(screen->shownRows());
        QVERIFY(!rows.isEmpty());
        // The active chip goes; the rows and the page's key stay.
        QCoro::waitFor(screen->deleteFilter("1"));
        QVERIFY(!screen->strip()->chip("1"));
        QCOMPARE(screen->activeFilterId(), QStringLiteral("1"));
        QCOMPARE(screen->list()->loader()->dataKey(1), QStringLiteral("ChatgroupF1P1"));
        QCOMPARE(idsOf(screen->shownRows()), rows);
        // Removing the active chip does not select "All": the screen stays on filter 1 until the
        // user chooses something else.
        QVERIFY(!screen->isAllSelected());
        QVERIFY(!session.server().store().find("Filter", "1"));
        // A refused delete brings its chip back.
        session.server().setOverride("api/deleteFilter", {.status = 500, .body = R"({"message":"Server Error"})"});
        // After the refusal both sides must agree again: the chip is in the strip and the record
        // is still on the server.
        QCoro::waitFor(screen->deleteFilter("2"));
        QVERIFY(screen->strip()->chip("2"));
        QVERIFY(session.server().store().find("Filter", "2"));
    }

    // The rows cover the fallbacks of a card. The title is the client's name, then the phone, then
    // "NA". Statuses 10, 20 and 30 have their own names, and others such as 5 and 40 read "New",
    // like 0. An unread count of 0 or none at all gives no badge.
    void cards_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("badge"); // "" none
        QTest::addColumn<QString>("preview");
        QTest::newRow("status 0") << R"({"status":0,"client_name":"Ann","unread_count":3,"employee":{"id":1,"name":"Amira"}})"
                                  << "Ann"
                                  << "Owner: Amira"
                                  << "New"
                                  << "3"
                                  << "";
        QTest::newRow("status 5") << R"({"status":5,"client_phone":"555-1234","unread_count":0})"
                                  << "555-1234"
                                  << "No Owners"
                                  << "New"
                                  << ""
                                  << "";
        // An employee without a name differs from no employee: the card says "Owner: Not Assign"
        // here and "No Owners" where the key is missing.
        QTest::newRow("status 10") << R"({"status":10,"employee":{"id":2}})"
                                   << "NA"
                                   << "Owner: Not Assign"
                                   << "Active"
                                   << ""
                                   << "";
        // The message text arrives as base64, so "SGk=" is shown as "Hi".
        QTest::newRow("status 20") << R"({"status":20,"latest_chatmsg":{"msg":"SGk=","sender_name":"Ann"}})"
                                   << "NA"
                                   << "No Owners"
                                   << "Finished"
                                   << ""
                                   << "Hi";
        // Text that is not valid base64 is shown as it came, not dropped.
        QTest::newRow("status 30") << R"({"status":30,"latest_chatmsg":{"msg":"not base64!"}})"
                                   << "NA"
                                   << "No Owners"
                                   << "Spam"
                                   << ""
                                   << "not base64!";
        QTest::newRow("status 40") << R"({"status":40})"
                                   << "NA"
                                   << "No Owners"
                                   << "New"
                                   << ""
                                   << "";
    }
    void cards()
    {
        QFETCH(QString, record);
        QFETCH(QString, title);
        QFETCH(QString, owner);
        QFETCH(QString, status);
        QFETCH(QString, badge);
        QFETCH(QString, preview);
        SmsCard card;
        card.resize(340, 200);
        // isVisible() is true only when the parents are shown as well, so without this the badge
        // check would fail for the row with unread messages.
        card.show();
        card.bind(parsed(record.toStdString()));
        QCOMPARE(card.titleLabel()->text(), title);
        QCOMPARE(card.ownerLabel()->text(), owner);
        QCOMPARE(card.statusChip()->text(), status);
        QCOMPARE(card.badge()->isVisible(), !badge.isEmpty());
        QCOMPARE(card.badgeCount()->text(), badge);
        QCOMPARE(card.previewLabel()->accessibleName(), preview);
        // Without a sender the heading keeps its fixed words followed by two spaces, so the
        // expected text ends in both.
        QCOMPARE(card.senderLabel()->text(),
                 record.contains("sender_name") ? QStringLiteral("Last Message From Ann") : QStringLiteral("Last Message From  "));
    }

    void searchByPhone()
    {
        FaxSession session;
        // Replaces all conversations before the list opens. The third record has no phone at all,
        // so the search must cope with the missing key.
        session.server().store().records("Chatgroup") = boost::json::array{parsed(R"({"id":1,"client_phone":"555-1234","status":0})"),
                                                                           parsed(R"({"id":2,"client_phone":"123","status":0})"),
                                                                           parsed(R"({"id":3,"status":0})")};
        auto* screen = openList<SmschatViewScreen>(session);
        QCOMPARE(screen->shownRows().size(), std::size_t(3));
        screen->searchField()->findChild<QToolButton*>("searchButton")->click();
        auto* field = screen->searchField()->findChild<QLineEdit*>("searchField");
        QCOMPARE(field->placeholderText(), QStringLiteral("Search by Client Phone..."));
        // "55" is found inside "555-1234" but not in "123", which leaves record 1. The next key
        // makes it "559", which matches nothing. The rows are compared right after typing, so the
        // filtering has to happen with each key and without a new read.
        QTest::keyClicks(field, "55");
        QCOMPARE(idsOf(screen->shownRows()), QStringList{"1"});
        QTest::keyClicks(field, "9");
        QVERIFY(screen->shownRows().empty());
        testsupport::settle();
        // The empty view belongs to a list without conversations. A search that finds nothing must
        // not bring it up, since there are still records behind it.
        QVERIFY(!screen->list()->emptyView()->isVisible());
    }

    // The row names are not the HTTP statuses, which stand in their own column: row "300" answers
    // 500 and row "400" answers 200. A failed page read ends in the empty view, while an update
    // check whose body lacks what the list expects ends in the busy page.
    void listRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shows");
        QTest::newRow("300") << "api/fetchData" << 500 << QByteArray("{}") << "empty";
        QTest::newRow("400") << "api/checkUpdatesSince" << 200 << QByteArray(R"({"x":1})") << "busy";
    }
    void listRead()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shows);
        FaxSession session;
        session.server().setOverride("api/getDataForChangedModels", {.status = 500});
        session.server().setOverride("api/getModulesData", {.status = 500});
        session.server().setOverride(path, {.status = status, .body = body});
        auto* screen = openList<SmschatViewScreen>(session);
        if (shows == "empty") {
            QVERIFY(screen->list()->emptyView()->isVisible());
            QCOMPARE(screen->list()->emptyView()->addButton()->text(), QStringLiteral("NEW SMS"));
        } else {
            // errorPage() may be null while no error is shown, so it is tested before it is used.
            QVERIFY(screen->list()->errorPage() && screen->list()->errorPage()->isVisible());
            QVERIFY(testsupport::findByText(screen->list()->errorPage(), "Sorry, The server is busy"));
        }
    }

    void olderReadAnsweringLastIsDropped()
    {
        FaxSession session;
        session.server().setOverride("api/getDataForChangedModels", {.status = 500});
        session.server().setOverride("api/getModulesData", {.status = 500});
        // The first read gets a failure that arrives 400 ms late, after the second read has
        // already filled the list.
        session.server().setOverride("api/fetchData", {.status = 500, .body = "{}", .delay = std::chrono::milliseconds(400)});
        const testsupport::RepliesSeen replies(session.server());
        auto* screen = session.open(new SmschatViewScreen);
        QTRY_COMPARE(session.server().requestsTo("api/getActiveFilterV2").size(), 1);
        QTRY_VERIFY(replies.asked("api/fetchData") >= 1); // the first read is on its way, to be answered late
        // Swapped only once the first request has been seen. Done earlier, both reads would get
        // the good answer and nothing would overlap.
        session.server().setOverride("api/fetchData", {.status = 200, .body = R"({"data":{"data":[{"id":80,"status":0}]}})"});
        QCoro::waitFor(screen->fetchData());
        QCOMPARE(idsOf(screen->shownRows()), QStringList{"80"});
        // Waits for both answers. Without it the second comparison could run before the late one
        // had arrived and would prove nothing.
        QVERIFY(replies.allAnswered("api/fetchData", 2));
        QCOMPARE(idsOf(screen->shownRows()), QStringList{"80"});
        // As listRead shows, a failed read leads to the empty view, so its absence tells that the
        // late failure was ignored.
        QVERIFY(!screen->list()->emptyView()->isVisible());
    }

    // A name of two spaces is saved and only a truly empty one is refused, so the name is not
    // trimmed. In "10,0" the order matters: the statuses are sent in the order they were ticked.
    void editorSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statuses"); // ticked in this order
        QTest::addColumn<int>("createStatus"); // 0: the devserver's answer
        QTest::addColumn<QString>("outcome");  // "saved", "refused", "empty"
        QTest::newRow("a name alone") << "Mine"
                                      << "" << 0 << "saved";
        QTest::newRow("Active then New") << "Open"
                                         << "10,0" << 0 << "saved";
        QTest::newRow("blank name") << "  "
                                    << "" << 0 << "saved";
        QTest::newRow("empty name") << ""
                                    << "" << 0 << "empty";
        QTest::newRow("refused") << "Mine"
                                 << "" << 422 << "refused";
    }
    void editorSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, statuses);
        QFETCH(int, createStatus);
        QFETCH(QString, outcome);
        FaxSession session;
        // A status of 0 leaves the server's normal answer in place; any other value makes the
        // create request fail with a message.
        if (createStatus)
            session.server().setOverride("api/create", {.status = createStatus, .body = R"({"message":"The name is taken."})"});
        auto* editor = session.open(new SmsChatCreateFilterScreen);
        editor->nameEdit()->setText(name);
        if (!statuses.isEmpty())
            editor->criterionBox(0)->setSelectedIds(statuses.split(','));
        // "Descending", then the box's first entry again: none, sent as "asc".
        editor->sortingTypeBox()->setCurrentIndex(editor->sortingTypeBox()->findText("Descending"));
        // A direction that was chosen and taken back must leave no trace, so every row that sends
        // expects "asc".
        editor->sortingTypeBox()->setCurrentIndex(0);
        // A saved filter closes the editor, and the QPointer lets the test see that without
        // touching a deleted widget.
        QPointer<SmsChatCreateFilterScreen> alive(editor);
        editor->saveButton()->click();
        if (outcome == "empty") {
            // The "Filter Name" dialog says why, and nothing is sent.
            QPushButton* ok = nullptr;
            // The assignment inside the condition keeps the button that was found, and QTRY_VERIFY
            // repeats it until the dialog is up. The inner parentheses mark the assignment as
            // intended.
            QTRY_VERIFY((ok = visibleButton(QStringLiteral("emptyNameOk"))));
            QStringList texts;
            // The labels are collected from the dialog around the button, so that a failure lists
            // the texts that were really there.
            for (const QLabel* label : ok->parentWidget()->findChildren<QLabel*>())
                texts << label->text();
            QVERIFY2(texts.contains(QStringLiteral("The filter name must not be empty.")), qPrintable(texts.join(" | ")));
            ok->click();
            QTRY_VERIFY(!visibleButton(QStringLiteral("emptyNameOk")));
            QVERIFY(session.server().requestsTo("api/create").isEmpty());
            QVERIFY(alive);
            return;
        }
        QTRY_COMPARE(session.server().requestsTo("api/create").size(), 1);
        const auto body = faxtest::lastBody(session.server(), "api/create");
        // This comparison fixes the order of the outer keys as well. The nested filter is compared
        // as JSON further down, where boost::json ignores the order of keys in an object.
        QCOMPARE(faxtest::keysOf(body), (QStringList{"model", "name", "filter_model", "user_id", "filter"}));
        QCOMPARE(body.at("name"), boost::json::value(name.toStdString()));
        QCOMPARE(body.at("filter_model"), boost::json::value("App\\Models\\Chatgroup"));
        boost::json::array ids;
        // Splitting an empty string gives one empty part. Skipping it makes the expected ids an
        // empty array and not an array with "" in it.
        for (const QString& id : statuses.split(',', Qt::SkipEmptyParts))
            ids.emplace_back(id.toStdString());
        // The search and status entries are sent even when the user left them empty, and the ids
        // go out as strings: "10,0" becomes ["10","0"].
        boost::json::object filter{
            {"period", nullptr},
            {"search", boost::json::array{boost::json::object{{"type", "like"}, {"value", ""}, {"attribute", "subject"}}}},
            {"filters", boost::json::array{boost::json::object{{"value", ids}, {"attribute", "status"}}}},
            {"sorting", boost::json::array{boost::json::object{{"attribute", "created_at"}, {"direction", "asc"}}}}};
        QCOMPARE(body.at("filter"), boost::json::value(filter));
        if (outcome == "saved") {
            QTRY_VERIFY(!alive);
        } else {
            // Gives an editor that closes by mistake time to go before the checks that it is still
            // open, on top and holding the typed name.
            testsupport::settle(200);
            QVERIFY(alive);
            QCOMPARE(session.top(), static_cast<QWidget*>(editor));
            QCOMPARE(editor->nameEdit()->text(), name);
        }
    }
};

QUENRIDGE_TEST_MAIN(TestSmsList)
#include "tst_sms_list.moc"
