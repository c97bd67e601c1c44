// The fax conversation and message screens, the note sheet against the devserver, and the fax viewer
// with a fake URL-launching plug-in; on a machine set to German.

#include "test_main.h"
#include "shared/components/constants.h"
#include "faxsms_fixture.h"
#include "machine_locale.h"

#include "modules/fax/fax_details_screen.h"
#include "modules/fax/fax_message_details_screen.h"
#include "modules/fax/fax_view_screen.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using FaxSession = faxtest::Session;

namespace {

QString textOf(QWidget* screen, const QString& objectName)
{
    auto* label = screen->findChild<QLabel*>(objectName);
    return label ? (label->accessibleName().isEmpty() ? label->text() : label->accessibleName()) : QStringLiteral("<none>");
}

} // namespace

// Each test function builds its own session, so edits, overrides and recorded bars do not carry
// over between rows.
class TestFaxDetails : public QObject {
    Q_OBJECT

public:
    // Qt Test has a static hook of this name that runs before the application object exists, while
    // the machine's locale can still be chosen. German makes a text formatted by the system locale
    // differ from the expected English or Arabic one.
    static void initMain() { testsupport::useMachineLocale("de_DE.UTF-8"); }

private slots:
    void conversationScreen_data()
    {
        QTest::addColumn<int>("group");
        // The order must match the list of object names read in the test, with the heading first.
        QTest::addColumn<QStringList>("shown"); // With | Organization Number | Status | Source | Fax Number | Owner
        QTest::addColumn<int>("cards");
        QTest::newRow("client, customers, 5 messages")
            << 1 << QStringList{"Northwind Clinic", "+14165550100", "New", "Customers", "+1 416 555 0110", "Amira Haddad"} << 5;
        // Without a client the heading is the bare fax number, so the same number appears twice in
        // this row.
        QTest::newRow("no client, MANUAL, no owner")
            << 2 << QStringList{"+1 905 555 0177", "+14165550190", "Active", "Manual", "+1 905 555 0177", "N/A"} << 1;
        QTest::newRow("finished") << 3 << QStringList{"Harbour Logistics", "+14165550100",    "Finished",
                                                      "Vendors",           "+1 905 555 0120", "Daniel Brooks"}
                                  << 2;
        // A client without a name also leaves the bare number here, whereas the list's card title
        // keeps the " : " separator in that case.
        QTest::newRow("client without name, no source, owner without name")
            << 4 << QStringList{"+1 800 555 0199", "+14165550190", "Spam", "N/A", "+1 800 555 0199", "N/A"} << 0;
        // The organization's number falls back to "N/A" while the sender's own number is still
        // shown.
        QTest::newRow("no local") << 5 << QStringList{"Farouk Dental Group West", "N/A", "New", "Leads", "+1 416 555 0199", "Amira Haddad"}
                                  << 3;
    }
    void conversationScreen()
    {
        QFETCH(int, group);
        QFETCH(QStringList, shown);
        QFETCH(int, cards);
        FaxSession session;
        auto* screen = session.open(new FaxDetailsScreen(session.group(group)));
        QStringList texts{textOf(screen, "withText")};
        for (const char* box : {"Organization Number", "Status", "Source", "Fax Number", "Owner"})
            texts << textOf(screen, box);
        QCOMPARE(texts, shown);
        QCOMPARE(screen->findChildren<QWidget*>(QStringLiteral("faxMessageCard")).size(), cards);
    }

    void statusTextAndMessageCards()
    {
        FaxSession session;
        RecordMap group = session.group(1);
        // The seeded conversation 1 is "New", so "Finished" below can come from nothing but this
        // changed copy. The code is text here, which the screen has to accept.
        group["status"] = "30"; // as the list writes a chosen status before the server answers
        auto* screen = session.open(new FaxDetailsScreen(group));
        QCOMPARE(textOf(screen, "Status"), QStringLiteral("Finished"));
        const auto cards = screen->findChildren<QWidget*>(QStringLiteral("faxMessageCard"));
        QStringList titles, notes;
        for (QWidget* card : cards) {
            titles << textOf(card, "messageTitle");
            notes << textOf(card, "messageNote");
        }
        // Newest first, with a 12-hour clock: a message of 14:05 reads "02:05 PM" even though the
        // machine is German.
        QCOMPARE(titles,
                 (QStringList{"Incoming Sent at 2026-12-10 02:05 PM", "Outgoing Sent at 2026-12-09 09:30 AM",
                              "Outgoing Sent at 2026-12-08 02:45 PM", "Outgoing Sent at 2026-12-08 08:15 AM",
                              "Incoming Sent at 2026-12-07 11:00 AM"}));
        QCOMPARE(notes.at(1), QString());
        QCOMPARE(notes.at(4), QStringLiteral("Line busy, sender will retry."));
        // The icon is checked by the asset path kept as a property, which avoids comparing pixels.
        QCOMPARE(cards.at(4)->findChild<QLabel*>("sendingStatusIcon")->property("asset").toString(),
                 QStringLiteral("assets/icons/fax/fail.png"));

        // The eye opens the viewer with the message's document; a tap elsewhere opens the message.
        cards.at(3)->findChild<QToolButton*>("previewButton")->click();
        QTRY_VERIFY(qobject_cast<PdfViewerFaxScreen*>(session.top()));
        // The seeded address is relative, and the screen puts the server's base address before it.
        // The viewer refuses a relative address, so the joining has to happen before it opens.
        QCOMPARE(static_cast<PdfViewerFaxScreen*>(session.top())->documentUrl(),
                 session.server().baseUrl() + "storage/fax/purchase-order.pdf");
        // Back to the conversation, so that the next click lands on one of its cards.
        session.navigator()->pop();
        QTest::mouseClick(cards.at(0), Qt::LeftButton, {}, QPoint(60, 10));
        QTRY_VERIFY(qobject_cast<FaxMessageDetailsScreen*>(session.top()));
        auto* message = static_cast<FaxMessageDetailsScreen*>(session.top());
        // The first card carries message 1, so the tap passed on the message of the card that was
        // hit.
        QCOMPARE(json::textOf(message->faxMessage().at("id")), QStringLiteral("1"));
        QCOMPARE(textOf(message, "withText"), QStringLiteral("Northwind Clinic : +1 416 555 0110"));
        QCOMPARE(textOf(message, "Status"), QStringLiteral("Finished"));
        QCOMPARE(textOf(message, "Owner"), QStringLiteral("Amira Haddad"));
        QCOMPARE(textOf(message, "noteText"), QStringLiteral("Referral received, filed under patient records."));
    }

    // The times of the message cards are written as the interface writes them, whatever the machine's
    // language: "PM" in English, the Arabic marker in Arabic.
    void messageTimesInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first"); // the time of the newest message and of the oldest
        QTest::addColumn<QString>("last");
        // First strong isolate and pop directional isolate. The Arabic texts wrap the time in them
        // so that its digits keep their order inside right-to-left text, and an exact comparison
        // has to include them.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        QTest::newRow("en") << "en"
                            << "2026-12-10 02:05 PM"
                            << "2026-12-07 11:00 AM";
        // U+0645 is the Arabic letter used for PM and U+0635 the one for AM, so 14:05 ends in the
        // first and 11:00 in the second.
        QTest::newRow("ar") << "ar" << fsi + "2026-12-10 02:05 " + QChar(0x0645) + pdi << fsi + "2026-12-07 11:00 " + QChar(0x0635) + pdi;
    }
    void messageTimesInTheInterfaceLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // On an English machine a screen that wrongly used the system locale would still print
        // "PM", and the test would prove nothing. It therefore fails outright and names the locale
        // it found.
        QVERIFY2(QLocale::system().language() != QLocale::English, qPrintable(QLocale::system().name()));
        FaxSession session(locale);
        auto* screen = session.open(new FaxDetailsScreen(session.group(1)));
        const auto cards = screen->findChildren<QWidget*>(QStringLiteral("faxMessageCard"));
        // Checked first because first() and last() below need a list that is not empty.
        QCOMPARE(cards.size(), 5);
        const QString newest = textOf(cards.first(), "messageTitle");
        const QString oldest = textOf(cards.last(), "messageTitle");
        // The end of the title is compared, including the " at " before the time, which is
        // expected in both languages. The isolate marks belong to the expected time, so a missing
        // one fails too.
        QVERIFY2(newest.endsWith(QStringLiteral(" at ") + first), qPrintable(newest));
        QVERIFY2(oldest.endsWith(QStringLiteral(" at ") + last), qPrintable(oldest));
    }

    void serverTextIsPlain()
    {
        FaxSession session;
        RecordMap group = session.group(2);
        // Conversation 2 has no client, so its heading is this value alone. A label that guesses
        // its format would treat it as rich text and swallow the tags.
        group["remote"] = "<b>+1</b>";
        auto* screen = session.open(new FaxDetailsScreen(group));
        // This loop passes when no label holds the markup, so the comparison after it also
        // requires the heading to be there with its tags intact.
        for (auto* label : screen->findChildren<QLabel*>())
            if (label->text().contains("<b>"))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(textOf(screen, "withText"), QStringLiteral("<b>+1</b>"));
    }

    // Each row gives what is typed, how the edit ends, and what must then be true of the request,
    // the sheet and the message bar.
    void note_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status"); // the edit's answer; 0: as the devserver answers, -1: no token
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("sheetOpen");
        QTest::addColumn<QString>("bar");
        // Nothing is left after trimming, so no request goes out, no bar appears and the sheet
        // stays open.
        QTest::newRow("spaces only") << "   \n " << 0 << false << true << "";
        QTest::newRow("saved trimmed") << "  Called back, resend tomorrow. \n" << 0 << true << false << "Updated successfully";
        // The expected bar is a beginning only; the server's reason may follow it.
        QTest::newRow("refused") << "Keep this text" << 422 << true << true << "Failed to update FaxMsg: ";
        // The failure comes before any request is sent, so the server must have seen no edit.
        QTest::newRow("no token") << "Keep this text" << -1 << false << true << "Something went wrong. Please try again.";
    }
    void note()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(bool, posted);
        QFETCH(bool, sheetOpen);
        QFETCH(QString, bar);
        FaxSession session;
        const RecordMap group = session.group(3);
        // The second message of conversation 3 is record 8 in the store, the id expected in the
        // request below.
        auto* screen = session.open(new FaxMessageDetailsScreen(group, group.at("messages").as_array().at(1).as_object()));
        if (status > 0)
            session.server().setOverride("api/edit", {.status = status, .body = R"({"message":"The note is too long."})"});
        if (status < 0) {
            // The token is removed after the screen has opened, so that submitting the note is the
            // step that meets its absence. Both the stored token and the one in memory must go, or
            // the edit could still be sent.
            QVERIFY(QCoro::waitFor(CacheHelper::removeData("token", session::Work::now())));
            constants::authToken = std::nullopt; // signed out: the session holds no token either
        }

        screen->findChild<QToolButton*>("addNoteButton")->click();
        QTRY_VERIFY(screen->noteSheet() && screen->noteSheet()->isVisible());
        QCOMPARE(screen->noteController()->toPlainText(), QString());
        // The hint that a note is required must not show before an empty note has been submitted.
        QVERIFY(!screen->showNoteRequired());
        screen->noteController()->setPlainText(typed);
        screen->submitButton()->click();

        // Waits are made just where something is expected to happen. The rows that expect nothing
        // rely on the pause below before counting.
        if (posted)
            QTRY_COMPARE(session.server().requestsTo("api/edit").size(), 1);
        if (!bar.isEmpty())
            QTRY_VERIFY2(!session.bars.isEmpty() && session.bars.last().startsWith(bar), qPrintable(session.bars.join('|')));
        // Gives an unwanted second request, or a sheet closing late, time to show up before the
        // checks.
        testsupport::settle(50);
        QCOMPARE(session.server().requestsTo("api/edit").size(), posted ? 1 : 0);
        // The sheet pointer is null once the sheet has closed.
        QCOMPARE(bool(screen->noteSheet()), sheetOpen);
        QCOMPARE(screen->showNoteRequired(), typed.trimmed().isEmpty());
        // After a failure the field keeps the text exactly as typed, untrimmed, so the user can
        // submit it again.
        if (sheetOpen)
            QCOMPARE(screen->noteController()->toPlainText(), typed);
        if (posted) {
            const auto request = session.server().requestsTo("api/edit").first();
            QCOMPARE(request.query.queryItemValue("model"), QStringLiteral("FaxMsg"));
            QCOMPARE(request.query.queryItemValue("id"), QStringLiteral("8"));
            // The whole body is compared: the edit sends this one field, trimmed, and no other
            // part of the message.
            QCOMPARE(faxtest::lastBody(session.server(), "api/edit"),
                     (boost::json::object{{"latest_note", typed.trimmed().toStdString()}}));
        }
        // The refused row is answered by an override and never reaches the store, so the stored
        // note is checked for the accepted row alone.
        if (posted && !sheetOpen)
            QCOMPARE(json::textOf(session.server().store().find("FaxMsg", "8")->at("latest_note")), typed.trimmed());
    }

    // A note left while it is on its way: the outcome is told on the screen below, and a note not stored
    // is named there, so nothing typed is lost.
    void noteLeftWhileSaving_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bar");
        // No override is set for 200; the server answers by itself and the number merely names the
        // case.
        QTest::newRow("stored") << 200 << "Updated successfully";
        // The server's own reason is shown, followed by the typed text in curly quotes.
        QTest::newRow("refused") << 422 << "Failed to update FaxMsg: The note is too long. What you wrote: \u201CKeep this text\u201D";
        // The body is an HTML page, which must not reach the bar; a general sentence takes the
        // place of the reason.
        QTest::newRow("503 page") << 503
                                  << "❌ Failed to update FaxMsg: The server could not be reached. Please try again. "
                                     "What you wrote: \u201CKeep this text\u201D";
    }
    void noteLeftWhileSaving()
    {
        QFETCH(int, status);
        QFETCH(QString, bar);
        FaxSession session;
        const RecordMap group = session.group(3);
        // A QPointer turns null when the screen is destroyed, which the test waits for below. A
        // plain pointer would dangle.
        QPointer<FaxMessageDetailsScreen> screen = session.open(
            new FaxMessageDetailsScreen(group, group.at("messages").as_array().at(1).as_object()));
        if (status == 422)
            session.server().setOverride("api/edit", {.status = 422, .body = R"({"message":"The note is too long."})"});
        else if (status == 503)
            session.server().setOverride("api/edit", {.status = 503, .body = "<html><body>503</body></html>", .contentType = "text/html"});
        // Held before submitting, so the edit cannot be answered until the screen has gone.
        session.server().hold("api/edit");
        screen->findChild<QToolButton*>("addNoteButton")->click();
        QTRY_VERIFY(screen->noteSheet() && screen->noteSheet()->isVisible());
        screen->noteController()->setPlainText("Keep this text");
        screen->submitButton()->click();
        // Leaving earlier could remove the screen before the edit was sent, and a different case
        // would be tested.
        QTRY_COMPARE(session.server().heldCount("api/edit"), 1);
        // Leaves the screen without an answer; the next line waits until it is really destroyed,
        // not just hidden.
        session.navigator()->removeRouteOf(screen);
        QTRY_VERIFY(!screen);
        session.root->messageBar()->clear(); // the answer's bar shows at once
        // Whatever was shown before is dropped, so the next text recorded belongs to the released
        // answer.
        session.bars.clear();
        session.server().release("api/edit");
        QTRY_VERIFY2(!session.bars.isEmpty(), "told");
        QCOMPARE(session.bars.last(), bar);
    }

    // Follows one screen through an empty submit, a good one and a cancel, to see that the hint
    // and the field do not carry over from one sheet to the next.
    void noteAfterAnEmptySubmit()
    {
        FaxSession session;
        const RecordMap group = session.group(1);
        auto* screen = session.open(new FaxMessageDetailsScreen(group, group.at("messages").as_array().at(0).as_object()));
        screen->_showNoteDialog();
        QTRY_VERIFY(screen->noteSheet());
        screen->submitButton()->click();
        // The flag and the visible label are checked separately, since the flag alone would not
        // prove that the user sees the hint.
        QTRY_VERIFY(screen->showNoteRequired());
        QVERIFY(screen->noteSheet()->findChild<QLabel*>("noteRequired")->isVisible());
        screen->noteController()->setPlainText(QStringLiteral("Filed."));
        screen->submitButton()->click();
        QTRY_VERIFY(!screen->noteSheet());
        // A successful submit also takes the hint back, so the next sheet opens without it.
        QVERIFY(!screen->showNoteRequired());
        // One request for two submits: the empty one sent nothing.
        QCOMPARE(session.server().requestsTo("api/edit").size(), 1);
        // Cancel clears the field and closes the sheet without a request.
        screen->_showNoteDialog();
        QTRY_VERIFY(screen->noteSheet());
        screen->noteController()->setPlainText(QStringLiteral("draft"));
        screen->noteSheet()->findChild<QPushButton*>("cancelButton")->click();
        QTRY_VERIFY(!screen->noteSheet());
        // Still the one request from before; the cancelled draft was not sent.
        QCOMPARE(session.server().requestsTo("api/edit").size(), 1);
    }

    // A web address is the kind that reaches the plug-in. The others must end in the failure bar
    // with nothing launched, and their plug-in answer is true to show that the refusal is the
    // screen's own.
    void viewer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("answer"); // what the plug-in answers
        QTest::addColumn<QStringList>("launched");
        QTest::addColumn<bool>("failureShown");
        QTest::newRow("empty") << "" << true << QStringList{} << true;
        QTest::newRow("file") << "file:///etc/passwd" << true << QStringList{} << true;
        QTest::newRow("javascript") << "javascript:x" << true << QStringList{} << true;
        QTest::newRow("relative") << "storage/fax/sample-fax.pdf" << true << QStringList{} << true;
        QTest::newRow("https") << "https://fax.example/doc/1.pdf" << true << QStringList{"launchUrl https://fax.example/doc/1.pdf"}
                               << false;
        // Here the address does reach the plug-in, which answers that it could not open it, so
        // both the launch and the failure bar are expected.
        QTest::newRow("https, nothing opens it")
            << "https://fax.example/doc/1.pdf" << false << QStringList{"launchUrl https://fax.example/doc/1.pdf"} << true;
    }
    void viewer()
    {
        QFETCH(QString, address);
        QFETCH(bool, answer);
        QFETCH(QStringList, launched);
        QFETCH(bool, failureShown);
        FaxSession session;
        session.launchAnswer = answer;
        auto* screen = session.open(new PdfViewerFaxScreen(address));
        QCOMPARE(textOf(screen, "viewerTitle"), QStringLiteral("PDF Viewer"));
        QCOMPARE(textOf(screen, "viewerLine"), QStringLiteral("The file will be saved to Downloads."));
        screen->findChild<QPushButton*>("previewButton")->click();
        // The two outcomes end in different signs, so the test waits for the one that belongs to
        // its row.
        if (failureShown)
            QTRY_COMPARE(session.bars, QStringList{"Could not open the link."});
        else
            QTRY_COMPARE(session.launched.size(), 1);
        testsupport::settle(50);
        // Compared after the pause, so a refused address that was launched late would still be
        // caught.
        QCOMPARE(session.launched, launched);
        QCOMPARE(session.top(), screen); // the page stays open
        screen->findChild<QToolButton*>("closeButton")->click();
        QTRY_VERIFY(session.top() != screen);
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// after it.
QUENRIDGE_TEST_MAIN(TestFaxDetails)
#include "tst_fax_details.moc"
