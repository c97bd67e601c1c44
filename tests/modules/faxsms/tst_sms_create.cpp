// The new-SMS form against the devserver: the rule that enables Send, the presets of the send-SMS
// buttons, the typed phone number, the body posted and what a refused or failed send leaves.

#include "test_main.h"
#include "replies_seen.h"
#include "faxsms_fixture.h"

#include "modules/sms_chat/SmsChat_create_screen.h"
#include "shared/screen_parts/phone_number.h"
#include "widgets/formFields/phone_number_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using FaxSession = faxtest::Session;

namespace {

// Opens the form with the given presets; a missing one is passed on as nullopt. The form is handed
// back once the organisation box has entries, because the tests pick index 0 or 1 straight away.
// On a timeout it only warns and still returns the screen, so the caller's own checks report the
// failure.
SmschatCreateScreen* openForm(FaxSession& session, std::optional<QString> phone = {}, std::optional<QString> source = {})
{
    auto* screen = session.open(new SmschatCreateScreen(std::move(phone), std::move(source)));
    // The wait covers the organisations alone. The customer and lead lists may still be on their
    // way when it ends, which lateLookupKeepsTypedPhone depends on.
    if (!QTest::qWaitFor([screen] { return screen->organizationBox()->count() > 0; }, 5000))
        qWarning("timed out waiting");
    testsupport::settle(100);
    return screen;
}

// Acts like a user's pick. QComboBox emits activated only for user interaction, so setCurrentIndex
// alone would not reach code connected to that signal. The index is set first, so that whoever
// handles the signal already finds the new entry current.
void chooseIn(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    testsupport::settle();
}

// Presses Send and waits for the request's end.
void send(FaxSession& session, SmschatCreateScreen* screen)
{
    // Counting before the click lets the helper work again after earlier sends: it waits for one
    // more request, not for a fixed number.
    const auto before = session.server().requestsTo("api/sendMessageFromApp").size();
    // A successful send closes the form, so a plain pointer could dangle during the waits below;
    // the QPointer turns null instead.
    QPointer<SmschatCreateScreen> alive(screen);
    screen->sendButton()->click();
    // The request must have reached the server first. Otherwise the next wait could pass before
    // the send has begun, while isSaving() is still false.
    if (!QTest::qWaitFor([&] { return session.server().requestsTo("api/sendMessageFromApp").size() > before; }, 5000))
        qWarning("timed out waiting");
    // The null test comes first, so isSaving() is never called on a form that is already deleted.
    if (!QTest::qWaitFor([&] { return !alive || !alive->isSaving(); }, 5000))
        qWarning("timed out waiting");
    testsupport::settle(100);
}

} // namespace

// Qt Test runs each private slot as a test and repeats it for every row of the slot with the same
// name and "_data". Each test function builds its own FaxSession, so overrides, held requests and
// request counts are set up afresh for every row.
class TestSmsCreate : public QObject {
    Q_OBJECT

private slots:
    // Each row after "all set" changes a single input, so a failing row names the condition that
    // broke. An empty source or phone stands for a preset that is not given.
    void enablingRule_data()
    {
        QTest::addColumn<bool>("orgPhone");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all set") << true << "vendor"
                                 << "+1 905 555 0120"
                                 << "abc" << true;
        QTest::newRow("empty message") << true << "vendor"
                                       << "+1 905 555 0120"
                                       << "" << false;
        // A single space counts as a message: the text is not trimmed before the rule is applied,
        // so Send stays enabled.
        QTest::newRow("blank message") << true << "vendor"
                                       << "+1 905 555 0120"
                                       << " " << true;
        QTest::newRow("no organisation phone") << false << "vendor"
                                               << "+1 905 555 0120"
                                               << "abc" << false;
        QTest::newRow("no source") << true << ""
                                   << "+1 905 555 0120"
                                   << "abc" << false;
        QTest::newRow("no phone") << true << "vendor"
                                  << ""
                                  << "abc" << false;
    }
    void enablingRule()
    {
        QFETCH(bool, orgPhone);
        QFETCH(QString, source);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        QFETCH(bool, enabled);
        FaxSession session;
        // Empty columns become nullopt, so the form opens without that preset instead of with an
        // empty string as its value.
        auto* screen = openForm(session, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone),
                                source.isEmpty() ? std::nullopt : std::optional<QString>(source));
        // Without this pick the box has entries but none was chosen by the user, and Send must
        // stay disabled even with phone, source and message present.
        if (orgPhone)
            chooseIn(screen->organizationBox(), 0);
        screen->messageEdit()->setPlainText(message);
        QCOMPARE(screen->sendButton()->isEnabled(), enabled);
        // Deleting the text back to empty disables it again.
        screen->messageEdit()->clear();
        // This holds for every row, since an empty message is enough to disable Send whatever the
        // other inputs are.
        QVERIFY(!screen->sendButton()->isEnabled());
    }

    void presets_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("vendor") << "vendor";
        QTest::newRow("contact") << "contact";
        // A source the box does not know must not stop the send: the preset phone still counts,
        // and the row goes through the same steps as the others.
        QTest::newRow("not a source") << "7";
    }
    void presets()
    {
        QFETCH(QString, source);
        FaxSession session;
        auto* screen = openForm(session, QStringLiteral("+1 905 555 0120"), source);
        // With the phone preset there is nothing to choose or type, so both accessors return null.
        QVERIFY(!screen->clientBox());
        QVERIFY(!screen->phoneField());
        // An index of -1 means that no entry is selected, which is what an unknown source must
        // leave.
        QCOMPARE(screen->sourceBox()->currentIndex(), source == "7" ? -1 : screen->sourceBox()->findData(source));
        // The second organisation phone is picked, so that "to" in the body proves the choice was
        // used and not just the first entry.
        chooseIn(screen->organizationBox(), 1);
        screen->messageEdit()->setPlainText(QStringLiteral("Your order is ready ✓"));
        QVERIFY(screen->sendButton()->isEnabled());
        send(session, screen);
        const auto body = faxtest::lastBody(session.server(), "api/sendMessageFromApp");
        // The lists are compared whole, so an extra or missing key fails too. Mind the direction:
        // "from" carries the client's phone and "to" the organisation's.
        QCOMPARE(faxtest::keysOf(body), (QStringList{"from", "to", "msg"}));
        QCOMPARE(body.at("from"), boost::json::value("+1 905 555 0120"));
        QCOMPARE(body.at("to"), boost::json::value("+1 905 555 0101"));
        QCOMPARE(body.at("msg"), boost::json::value("Your order is ready ✓"));
        // After a successful send the form is gone, the screen below is on top again and no
        // message bar was shown.
        QTRY_COMPARE(session.top()->objectName(), QStringLiteral("homePlaceholder"));
        QVERIFY(session.bars.isEmpty());
    }

    void sourcesChosenByHand()
    {
        FaxSession session;
        auto* screen = openForm(session, QStringLiteral("+1 905 555 0120"), QStringLiteral("vendor"));
        chooseIn(screen->organizationBox(), 0);
        screen->messageEdit()->setPlainText(QStringLiteral("abc"));
        QVERIFY(screen->sendButton()->isEnabled());
        // "Vendors" chosen by hand clears the phone and offers no way to give one.
        chooseIn(screen->sourceBox(), screen->sourceBox()->findData("vendor"));
        QVERIFY(!screen->clientPhone());
        QVERIFY(!screen->sendButton()->isEnabled());
        // "Customers" offers the customers' phones; a pick sends that phone.
        chooseIn(screen->sourceBox(), screen->sourceBox()->findData("customer"));
        QVERIFY(screen->clientBox());
        QVERIFY(screen->clientBox()->count() > 0);
        // No customer is selected in advance, so a message cannot go to the first one by accident.
        QCOMPARE(screen->clientBox()->currentIndex(), -1);
        chooseIn(screen->clientBox(), 0);
        // The phone is stored as the entry's item data, apart from the text the box displays.
        QCOMPARE(screen->clientPhone(), screen->clientBox()->itemData(0).toString());
        QVERIFY(screen->sendButton()->isEnabled());
        // Changing the source again refills the client box, here with the two leads the server
        // knows.
        chooseIn(screen->sourceBox(), screen->sourceBox()->findData("lead"));
        QCOMPARE(screen->clientBox()->count(), 2);
    }

    // The error text warns but does not block: both rows go on to send, and the short number is
    // posted as "+141655".
    void typedPhone_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("error");
        QTest::newRow("valid") << "4165550110"
                               << "";
        QTest::newRow("short") << "41655"
                               << "Invalid Mobile Number";
    }
    void typedPhone()
    {
        QFETCH(QString, digits);
        QFETCH(QString, error);
        FaxSession session;
        auto* screen = openForm(session);
        chooseIn(screen->sourceBox(), screen->sourceBox()->findData("manual"));
        QVERIFY(screen->phoneField());
        // The field starts on the US, whose dialling prefix gives the "+1" expected in the posted
        // number: "4165550110" becomes "+14165550110".
        QCOMPARE(QString::fromLatin1(screen->phoneField()->country().iso), QStringLiteral("US"));
        chooseIn(screen->organizationBox(), 0);
        screen->phoneField()->numberEdit()->setText(digits);
        screen->messageEdit()->setPlainText(QStringLiteral("Hello"));
        testsupport::settle();
        QCOMPARE(screen->phoneField()->errorText(), error);
        // The rule for Send asks for a phone, not for a valid one, so it is enabled in the "short"
        // row as well.
        QVERIFY(screen->sendButton()->isEnabled());
        send(session, screen);
        QCOMPARE(faxtest::lastBody(session.server(), "api/sendMessageFromApp").at("from"),
                 boost::json::value(("+1" + digits).toStdString()));
    }

    // Shown equals sent: a customer or lead list that answers after a number was typed leaves the typed
    // number in its field, and that number is what Send posts.
    void lateLookupKeepsTypedPhone_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::newRow("customers late") << "api/getPhoneCustomers";
        QTest::newRow("leads late") << "api/getPhoneLeads";
    }
    void lateLookupKeepsTypedPhone()
    {
        QFETCH(QString, lookup);
        FaxSession session;
        // The override is set before the form opens, because the form asks for its lists on
        // opening. The delay of 1200 ms leaves time to choose "manual" and type the number before
        // the answer arrives.
        session.server().setOverride(lookup, {.status = 200, .body = R"({"1":"Ann Lee"})", .delay = std::chrono::milliseconds(1200)});
        const testsupport::RepliesSeen replies(session.server());
        auto* screen = openForm(session);
        QVERIFY(session.server().requestsTo(lookup).size() <= 1);
        chooseIn(screen->sourceBox(), screen->sourceBox()->findData("manual"));
        chooseIn(screen->organizationBox(), 0);
        screen->phoneField()->numberEdit()->setText(QStringLiteral("4165550110"));
        screen->messageEdit()->setPlainText(QStringLiteral("Hello"));
        testsupport::settle();
        // Fixes the state before the late answer, so that a later difference can only come from
        // it.
        QCOMPARE(screen->clientPhone(), QStringLiteral("+14165550110"));
        // Catches a rebuilt field: if the late answer replaced the widget, the QPointer would be
        // null or differ from phoneField(), even when the new field showed the same digits.
        QPointer<PhoneNumberField> field(screen->phoneField());
        QVERIFY(replies.allAnswered(lookup)); // the list has answered
        // Proves that the form took the late list in. Without this the test could pass although
        // the case never arose.
        QVERIFY(lookup.endsWith("Leads") ? !screen->leadPhones().empty() : !screen->customerPhones().empty());
        QVERIFY(field && field == screen->phoneField());
        QCOMPARE(screen->phoneField()->numberEdit()->text(), QStringLiteral("4165550110"));
        send(session, screen);
        QCOMPARE(faxtest::lastBody(session.server(), "api/sendMessageFromApp").at("from"), boost::json::value("+14165550110"));
    }

    // The two ways a send can fail: the server answers with a reason, which is added to the
    // message, or the connection closes without any reply and a general text takes its place.
    void refusedSendKeepsTheForm_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("said");
        QTest::newRow("422") << "422"
                             << "Failed to send the SMS. The to field is invalid.";
        QTest::newRow("server stopped") << "closed"
                                        << "Failed to send the SMS. The server could not be reached. Please try again.";
    }
    void refusedSendKeepsTheForm()
    {
        QFETCH(QString, answer);
        QFETCH(QString, said);
        FaxSession session;
        auto* screen = openForm(session, QStringLiteral("+1 905 555 0120"), QStringLiteral("contact"));
        chooseIn(screen->organizationBox(), 0);
        screen->messageEdit()->setPlainText(QStringLiteral("Keep me"));
        if (answer == "422")
            session.server().setOverride("api/sendMessageFromApp", {.status = 422, .body = R"({"message":"The to field is invalid."})"});
        else
            session.server().setOverride("api/sendMessageFromApp", {.closeWithoutReply = -1});
        send(session, screen);
        QCOMPARE(session.top(), screen);
        // value() returns an empty string for an index out of range, so a missing bar shows up as
        // a failed comparison and not as a crash.
        QCOMPARE(session.bars.value(session.bars.size() - 1), said);
        QCOMPARE(screen->messageEdit()->toPlainText(), QStringLiteral("Keep me"));
        QCOMPARE(screen->clientPhone(), QStringLiteral("+1 905 555 0120"));
        QCOMPARE(screen->organizationBox()->currentIndex(), 0);
        // The form can be sent again as it stands, with nothing to pick or type a second time.
        QVERIFY(screen->sendButton()->isEnabled());
    }

    // A message left while it is on its way and refused: told on the screen below, the text named.
    void refusedSendLeftNamesTheText()
    {
        FaxSession session;
        auto* screen = openForm(session, QStringLiteral("+1 905 555 0120"), QStringLiteral("contact"));
        QPointer<QWidget> alive(screen);
        chooseIn(screen->organizationBox(), 0);
        screen->messageEdit()->setPlainText(QStringLiteral("Keep me"));
        session.server().setOverride("api/sendMessageFromApp", {.status = 422, .body = R"({"message":"The to field is invalid."})"});
        // A held request stays unanswered until release(), which gives the test time to leave the
        // form while the send is still running.
        session.server().hold("api/sendMessageFromApp");
        // The button is clicked directly, because send() would wait for the end of a request that
        // is being held.
        screen->sendButton()->click();
        // Going back before the request has reached the server would test a different case.
        QTRY_COMPARE(session.server().heldCount("api/sendMessageFromApp"), 1);
        QVERIFY(session.navigator()->requestBack());
        // The form must be destroyed before the answer is released, so the failure arrives when no
        // form is left to keep the text.
        QTRY_VERIFY(!alive);
        session.server().release("api/sendMessageFromApp");
        QTRY_COMPARE(session.bars.value(session.bars.size() - 1),
                     QStringLiteral("Failed to send the SMS. The to field is invalid. What you wrote: \u201CKeep me\u201D"));
    }

    void failingLookupsLeaveBoxesEmpty()
    {
        FaxSession session;
        for (const char* path : {"api/getOrgPhones", "api/getPhoneCustomers", "api/getPhoneLeads"})
            session.server().setOverride(path, {.status = 500, .body = "{}"});
        // Opened without openForm, which would wait its full five seconds for organisations that
        // never arrive.
        auto* screen = session.open(new SmschatCreateScreen);
        QTRY_COMPARE(session.server().requestsTo("api/getPhoneLeads").size(), 1);
        testsupport::settle(200);
        QCOMPARE(screen->organizationBox()->count(), 0);
        QVERIFY(screen->orgPhones().empty() && screen->customerPhones().empty() && screen->leadPhones().empty());
        // Choosing "customer" still creates the client box after a failed lookup; it just has no
        // entries.
        chooseIn(screen->sourceBox(), screen->sourceBox()->findData("customer"));
        QCOMPARE(screen->clientBox()->count(), 0);
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included in that same file, after the
// class definition.
QUENRIDGE_TEST_MAIN(TestSmsCreate)
#include "tst_sms_create.moc"
