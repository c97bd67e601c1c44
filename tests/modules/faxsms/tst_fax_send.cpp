// The new-fax and new-message forms against the devserver: the attachment steps, the body posted, the
// outcome the user sees, and the number lists with their presets.

#include "test_main.h"
#include "replies_seen.h"
#include "faxsms_fixture.h"

#include "Api/crud_api.h"
#include "core/session_work.h"
#include "modules/fax/fax_attachments.h"
#include "modules/fax/fax_create_screen.h"
#include "modules/fax/fax_message_create_screen.h"
#include "shared/screen_parts/screen_writes.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <tuple>

using FaxSession = faxtest::Session;

namespace {

// Without arguments the form opens with no presets. The helper waits up to five seconds for the
// number lists; if they do not come it just warns and still returns the form, so the checks of the
// calling test decide the result.
FaxCreateScreen* openCreate(FaxSession& session, std::optional<QString> number = {}, std::optional<QString> source = {})
{
    auto* screen = session.open(new FaxCreateScreen(std::move(number), std::move(source)));
    if (!QTest::qWaitFor([screen] { return screen->optionsLoaded(); }, 5000))
        qWarning("the fax options did not load");
    return screen;
}

// Clicks Send and waits until the form has closed or a bar is shown.
void send(FaxSession& session, QWidget* screen, faxsms::SendControl* control)
{
    // The bars of a session pile up, so the count is taken before the click. The wait then ends on
    // a new bar and not on one left by an earlier send in the same test.
    const qsizetype bars = session.bars.size();
    QPointer<QWidget> alive(screen);
    static_cast<QAbstractButton*>(control->sendButton())->click();
    // The result of the wait is not checked. After five seconds without a new bar the caller goes
    // on, and its own comparison of the last bar has to tell.
    QTest::qWaitFor([&] { return session.bars.size() > bars; }, 5000);
    testsupport::settle(50);
}

// The new-message form of conversation 1, or the new-fax form to a customer's number: the form, its
// attachments and its Send control.
std::tuple<QWidget*, faxsms::FaxAttachments*, faxsms::SendControl*> openEither(FaxSession& session, bool message)
{
    // Both branches give the form as a plain QWidget with its attachments and Send control, so one
    // test body can run on either form. A test that needs the recipient has to cast the widget
    // back to FaxCreateScreen.
    if (message) {
        auto* form = session.open(new FaxMessageCreateScreen(session.group(1)));
        return {form, form->attachments(), form->sendControl()};
    }
    auto* form = openCreate(session, QStringLiteral("+1 416 555 0110"), QStringLiteral("customers"));
    return {form, form->attachments(), form->sendControl()};
}

// Gives the place of the first request to exactly this path since the log was last cleared, or -1
// if there is none. Two results compared with < tell which request came first. As -1 is below
// every place, a missing earlier request would pass such a comparison, so the tests check its
// count beforehand.
int indexOf(const devserver::Server& server, const QString& path)
{
    const auto& requests = server.requests();
    for (int i = 0; i < requests.size(); ++i)
        if (requests.at(i).path == path)
            return i;
    return -1;
}

} // namespace

// The tests work the forms as a user would, steer the devserver with overrides, held replies or a
// stopped reader, and judge a send by three things: the requests the server logged, the last bar
// shown, and whether the form is still on top. The request log is often cleared just before a
// send, because opening a form makes requests of its own.
class TestFaxSend : public QObject {
    Q_OBJECT

private slots:
    void attachments_data()
    {
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QString>("document");    // "", "present", "deleted"
        QTest::addColumn<QString>("uploadReply"); // override of "uploadFaxFile": "" none, "500", or a 200 body
        QTest::addColumn<QString>("faxReply");    // override of "newFax": "" none, "422", "closed"
        QTest::addColumn<QString>("sentPath");    // prefix of the fax path posted; "" when nothing is posted
        QTest::addColumn<QString>("bar");
        const QString failed = QStringLiteral("Failed to send the fax. Please try again.");
        const QString sent = QStringLiteral("Fax sent successfully.");
        // Both files are stored but the fax carries one path, and the document's wins. Its name
        // starts with 2 because the photo was stored first.
        QTest::newRow("photo and document") << true << "present"
                                            << ""
                                            << ""
                                            << "fax/2-memo.pdf" << sent;
        QTest::newRow("photo only") << true << ""
                                    << ""
                                    << ""
                                    << "fax/1-photo.pdf" << sent;
        QTest::newRow("document only") << false << "present"
                                       << ""
                                       << ""
                                       << "fax/1-memo.pdf" << sent;
        // A 200 answer with an empty path counts as no path. The photo was converted before, so
        // its path is sent instead of failing the fax.
        QTest::newRow("upload gives no path, photo converted") << true << "present"
                                                               << R"({"path": ""})"
                                                               << ""
                                                               << "fax/1-photo.pdf" << sent;
        // Without a photo there is no other path to use when the upload fails, so no fax is
        // posted.
        QTest::newRow("no path at all") << false << "present"
                                        << "500"
                                        << ""
                                        << "" << failed;
        // This differs from having nothing attached: the form still holds a path, so the user is
        // told that the send failed and not asked to attach a file.
        QTest::newRow("document deleted before Send") << false << "deleted"
                                                      << ""
                                                      << ""
                                                      << "" << failed;
        QTest::newRow("nothing attached") << false << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "Please attach a file or an image before sending the fax.";
        QTest::newRow("newFax refused") << false << "present"
                                        << ""
                                        << "422"
                                        << "fax/1-memo.pdf" << failed;
        // The connection closes without an answer after the request has come in. One fax is still
        // expected in the log, so the client must not post it a second time by itself.
        QTest::newRow("server gone") << false << "present"
                                     << ""
                                     << "closed"
                                     << "fax/1-memo.pdf" << failed;
    }
    void attachments()
    {
        QFETCH(bool, photo);
        QFETCH(QString, document);
        QFETCH(QString, uploadReply);
        QFETCH(QString, faxReply);
        QFETCH(QString, sentPath);
        QFETCH(QString, bar);
        FaxSession session;
        auto* screen = openCreate(session, QStringLiteral("+1 416 555 0110"), QStringLiteral("customers"));
        if (photo)
            screen->attachments()->setPhotoPath(session.file("photo.jpg", "\xFF\xD8\xFF jpeg"));
        if (!document.isEmpty())
            screen->attachments()->setDocumentPath(session.file("memo.pdf"));
        // The file goes after its path was set, which leaves the form with the path of a file that
        // no longer exists.
        if (document == "deleted")
            QFile::remove(screen->attachments()->documentPath());
        if (uploadReply == "500")
            session.server().setOverride("api/uploadFaxFile", {.status = 500, .body = "{}"});
        else if (!uploadReply.isEmpty())
            session.server().setOverride("api/uploadFaxFile", {.status = 200, .body = uploadReply.toUtf8()});
        if (faxReply == "422")
            session.server().setOverride("api/newFax", {.status = 422, .body = R"({"message":"The remote is invalid."})"});
        else if (faxReply == "closed")
            session.server().setOverride("api/newFax", {.closeWithoutReply = -1});
        // Loading the number lists has already made requests; clearing the log limits the counts
        // and places below to this send.
        session.server().clearRequests();

        send(session, screen, screen->sendControl());
        // With no bar at all the index is -1, and value() then gives an empty text. The comparison
        // fails cleanly, where last() on an empty list would not.
        QCOMPARE(session.bars.value(session.bars.size() - 1), bar);
        const auto posted = session.server().requestsTo("api/newFax");
        QCOMPARE(posted.size(), sentPath.isEmpty() ? 0 : 1);
        // The photo is converted exactly once in every row that has one, even where the document's
        // path is the one sent or the fax fails later.
        QCOMPARE(session.server().requestsTo("api/convertImagesToPdf").size(), photo ? 1 : 0);
        if (photo && document == "present")
            QVERIFY(indexOf(session.server(), "api/convertImagesToPdf") < indexOf(session.server(), "api/uploadFaxFile"));
        if (!sentPath.isEmpty()) {
            const auto body = faxtest::lastBody(session.server(), "api/newFax");
            // The lists are compared in order, so both the set of keys and their sequence have to
            // match.
            QCOMPARE(faxtest::keysOf(body), (QStringList{"local", "remote_fax_source", "remote", "fax_path"}));
            QCOMPARE(json::textOf(body.at("fax_path")), sentPath);
            // With no organization number chosen, "local" is the text "null" and not a JSON null.
            // The new-message form differs here and sends a real null for a missing number.
            QCOMPARE(body.at("local"), boost::json::value("null"));
            QCOMPARE(body.at("remote"), boost::json::value("+1 416 555 0110"));
        }
        // The expected bar also tells which end state to check: after the success text the form
        // must be gone, after any other it must still be on top.
        const bool closed = bar == QStringLiteral("Fax sent successfully.");
        if (closed) {
            QTRY_COMPARE(session.top()->objectName(), QStringLiteral("homePlaceholder"));
        } else {
            // The form stays open with everything the user gave it.
            QCOMPARE(session.top(), screen);
            QVERIFY(!screen->sendControl()->sending());
            QCOMPARE(screen->recipientSource(), std::optional<QString>("customers"));
            QCOMPARE(screen->recipientNumber(), std::optional<QString>("+1 416 555 0110"));
            QCOMPARE(screen->attachments()->photoPath().isEmpty(), !photo);
            // A deleted document also counts as attached here: its path stays in the form after
            // the failed send, although the file is gone.
            QCOMPARE(screen->attachments()->documentPath().isEmpty(), document.isEmpty());
        }
    }

    // Each row is a small script. The presets open the form, the steps change it in the order
    // given, and the last columns hold what the body must carry. A verb without a value passes no
    // choice, so a bare "pick" is a picker closed without choosing.
    void recipient_data()
    {
        QTest::addColumn<QString>("presetNumber");
        QTest::addColumn<QString>("presetSource");
        QTest::addColumn<QStringList>("steps"); // "source X", "pick N", "type T", "org N"
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("source"); // sent "remote_fax_source"
        QTest::addColumn<QString>("remote"); // sent "remote"; "<null>" for null
        QTest::addColumn<bool>("picker");    // a number picker is shown at the end
        QTest::newRow("typed under MANUAL") << ""
                                            << "" << QStringList{"source MANUAL", "type +1 999 555 0101", "org +14165550190"}
                                            << "+14165550190"
                                            << "MANUAL"
                                            << "+1 999 555 0101" << false;
        // The number typed under MANUAL must not leak into the body once the source has changed;
        // the number picked afterwards is sent.
        QTest::newRow("typed, then customers and a pick")
            << ""
            << "" << QStringList{"source MANUAL", "type +1 999 555 0101", "source customers", "pick +1 905 555 0120"} << "null"
            << "customers"
            << "+1 905 555 0120" << true;
        // A preset source that the box does not offer is still sent as given, along with its
        // number. The box shows no choice and there is no number picker.
        QTest::newRow("preset source outside the list") << "+1 555 0000"
                                                        << "suppliers" << QStringList{} << "null"
                                                        << "suppliers"
                                                        << "+1 555 0000" << false;
        QTest::newRow("known preset number") << "+1 416 555 0110"
                                             << "customers" << QStringList{} << "null"
                                             << "customers"
                                             << "+1 416 555 0110" << true;
        // A number belongs to its source, so changing the source drops it. The picker for the new
        // source is shown, with nothing chosen.
        QTest::newRow("source change clears the number") << "+1 416 555 0110"
                                                         << "customers" << QStringList{"source leads"} << "null"
                                                         << "leads"
                                                         << "<null>" << true;
        QTest::newRow("picker dismissed") << "+1 416 555 0110"
                                          << "customers" << QStringList{"pick"} << "null"
                                          << "customers"
                                          << "<null>" << true;
    }
    void recipient()
    {
        QFETCH(QString, presetNumber);
        QFETCH(QString, presetSource);
        QFETCH(QStringList, steps);
        QFETCH(QString, local);
        QFETCH(QString, source);
        QFETCH(QString, remote);
        QFETCH(bool, picker);
        FaxSession session;
        // An empty text in a preset column means that the form is opened without that preset.
        auto* screen = openCreate(session, presetNumber.isEmpty() ? std::nullopt : std::optional(presetNumber),
                                  presetSource.isEmpty() ? std::nullopt : std::optional(presetSource));
        // The first word is the verb and everything after the first space is the value. "type +1
        // 999 555 0101" thus splits into "type" and "+1 999 555 0101", with the spaces inside the
        // number kept.
        for (const QString& step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString value = step.section(' ', 1);
            const std::optional<QString> given = value.isEmpty() ? std::nullopt : std::optional(value);
            if (verb == "source")
                screen->chooseSource(given);
            else if (verb == "pick")
                screen->setRecipientNumber(given);
            else if (verb == "org")
                screen->setOrganization(given);
            else if (verb == "type")
                screen->manualField()->controller()->setText(value);
        }
        QCOMPARE(bool(screen->numberPicker()), picker);
        // isVisibleTo asks whether the field would show if the form did, so the answer does not
        // depend on the state of the window.
        QCOMPARE(screen->manualField()->isVisibleTo(screen), source == "MANUAL");
        if (presetSource == "suppliers")
            QCOMPARE(screen->faxToBox()->currentIndex(), -1);
        // Only the row with the known preset number gets here. The picker must show the customer's
        // name from the loaded list, not the bare number.
        if (presetNumber == remote && presetSource == "customers")
            QCOMPARE(QAccessible::queryAccessibleInterface(screen->numberPicker())->text(QAccessible::Value),
                     QStringLiteral("Amelia Reyes (+1 416 555 0110)"));
        screen->attachments()->setDocumentPath(session.file("memo.pdf"));
        send(session, screen, screen->sendControl());
        // The devserver refuses a fax without a recipient, as a tenant server does.
        QCOMPARE(session.bars.last(),
                 remote == "<null>" ? QStringLiteral("Failed to send the fax. Please try again.")
                                    : QStringLiteral("Fax sent successfully."));
        // The body is read for refused sends too. In the rows without a number the form posts the
        // fax with a null remote and leaves the refusal to the server.
        const auto body = faxtest::lastBody(session.server(), "api/newFax");
        QCOMPARE(json::textOf(body.at("local")), local);
        QCOMPARE(json::textOf(body.at("remote_fax_source")), source);
        // The marker "<null>" keeps a JSON null apart from an empty text in the table.
        QCOMPARE(body.at("remote").is_null() ? QStringLiteral("<null>") : json::textOf(body.at("remote")), remote);
    }

    // A photo is converted, then the document stalls mid-body (or goes whole and gets no answer): the send
    // ends on the time-out with the message that says which, or at once on Cancel or Escape, with the form
    // and its choices intact; the retry sends only the document.
    void stoppedUpload_data()
    {
        QTest::addColumn<bool>("message"); // the new-message form, else the new-fax form
        QTest::addColumn<QString>("stop"); // "stalled", "unanswered", "cancelled", "escaped"
        // The new-fax form goes through all four stops, the new-message form through three,
        // without Escape. addRow builds names such as "fax stalled" from the pattern.
        for (const char* stop : {"stalled", "unanswered", "cancelled", "escaped"})
            QTest::addRow("fax %s", stop) << false << QString::fromLatin1(stop);
        for (const char* stop : {"stalled", "unanswered", "cancelled"})
            QTest::addRow("message %s", stop) << true << QString::fromLatin1(stop);
    }
    // The send is stopped at its second upload, after the photo has been stored. The document is
    // 48 MiB, or 1 MiB where it has to go through whole. After the stop the server is set right
    // and the same form sends again, which shows what it kept.
    void stoppedUpload()
    {
        QFETCH(bool, message);
        QFETCH(QString, stop);
        FaxSession session;
        const auto [screen, attachments, control] = openEither(session, message);
        const QString photo = session.file("photo.jpg", "\xFF\xD8\xFF jpeg");
        // Larger than the buffers, so that a stall stops it mid-body; one that goes whole need not be.
        const QString document = session.file("big.pdf", QByteArray(stop == "unanswered" ? 1 << 20 : 48 << 20, 'f'));
        attachments->setPhotoPath(photo);
        attachments->setDocumentPath(document);
        devserver::Server& server = session.server();
        // Two of the stops end on a time-out and two by the user. This flag picks the shortened
        // limits, the way the send is ended and the expected message.
        const bool timesOut = stop == "stalled" || stop == "unanswered";
        bool stallAfter = stop != "unanswered";
        const auto defaultIdle = writes::uploadIdleTimeout();
        const auto defaultWrite = CrudApi::writeTimeout;
        // The write limit is a static member and outlives this test. A failed check returns from
        // the function at once, so the guard puts the limits back and clears the override;
        // otherwise later rows would run with limits of a few hundred milliseconds.
        auto restore = qScopeGuard([&] {
            writes::setUploadIdleTimeout(defaultIdle);
            CrudApi::writeTimeout = defaultWrite;
            server.clearOverride("api/uploadFaxFile");
        });
        server.route("POST", "api/convertImagesToPdf", [&](const devserver::Request&) {
            // The document's time-outs are short, the photo's are not: a loaded machine slow to send the
            // photo or to hear its answer does not end the send before the document.
            if (timesOut) // a body that goes whole is not taken for a stall on a loaded machine
                writes::setUploadIdleTimeout(std::chrono::milliseconds(stop == "unanswered" ? 2000 : 400));
            if (stop == "unanswered")
                CrudApi::writeTimeout = std::chrono::milliseconds(600);
            // std::exchange returns the old flag and sets it to false, so the server stops reading
            // at the first converted photo at most. In the unanswered case the flag starts as
            // false and the server reads on.
            if (std::exchange(stallAfter, false))
                server.stopReading(); // this answer still goes; the document hangs
            return devserver::Response::json(200, boost::json::object{{"imageUrl", "fax/photo.pdf"}});
        });
        // Here the server takes the whole document and leaves it without an answer, unlike a
        // stall, where it stops reading the body.
        if (stop == "unanswered")
            server.setOverride("api/uploadFaxFile", {.never = true});
        server.clearRequests();

        const qsizetype bars = session.bars.size();
        // The watcher is set up before the click, so that the photo's answer cannot slip by before
        // anyone looks for it.
        const testsupport::RepliesSeen replies(server);
        static_cast<QAbstractButton*>(control->sendButton())->click();
        QWidget* dialog = nullptr;
        // The inner brackets hold an assignment. The macro repeats it until the dialog is found,
        // so the pointer is set for the clicks and keys below.
        QTRY_VERIFY((dialog = session.root->findChild<QWidget*>("uploadingDialog")));
        QTRY_COMPARE(server.requestsTo("api/convertImagesToPdf").size(), 1);
        if (!timesOut) {
            // The stop comes once the client has the photo's answer: the next send then need not store it again.
            QVERIFY(replies.waitFor("api/convertImagesToPdf"));
            if (stop == "cancelled")
                dialog->findChild<QPushButton*>("cancelUpload")->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(session.bars.size() > bars, 30'000);
        // The expected outcome is built by hand and turned into text by the function that words
        // such outcomes. The test therefore checks which case was reported and does not fix the
        // wording.
        WriteOutcome expected = WriteOutcome::notReachedFor({}, timesOut);
        expected.cancelled = !timesOut;
        expected.unanswered = stop == "unanswered";
        QCOMPARE(session.bars.last(), writes::stoppedText(expected));
        // From here on the restoring is done by hand, because the retry below already needs the
        // normal limits and an upload that gets its answer. The guard would act only at the end of
        // the test.
        restore.dismiss();
        writes::setUploadIdleTimeout(defaultIdle);
        CrudApi::writeTimeout = defaultWrite;
        server.clearOverride("api/uploadFaxFile");
        QTRY_VERIFY(!session.root->findChild<QWidget*>("uploadingDialog"));
        QCOMPARE(session.top(), screen);
        QVERIFY(!control->sending());
        QCOMPARE(attachments->photoPath(), photo);
        QCOMPARE(attachments->documentPath(), document);
        // The cast gives null for the new-message form, which has no recipient to choose, so these
        // checks run for the new-fax form alone.
        if (auto* form = qobject_cast<FaxCreateScreen*>(screen)) {
            QCOMPARE(form->recipientSource(), std::optional<QString>("customers"));
            QCOMPARE(form->recipientNumber(), std::optional<QString>("+1 416 555 0110"));
        }
        const QString write = message ? QStringLiteral("api/newFaxMsg") : QStringLiteral("api/newFax");
        // A stopped upload ends the whole send. The photo's path is already known, yet no fax may
        // go out with the photo in place of the document.
        QVERIFY(server.requestsTo(write).isEmpty());

        // The server has to read again before the retry, or the second upload would hang like the
        // first.
        server.resumeReading();
        testsupport::settle(100); // the client hears of the connections the server dropped
        server.clearRequests();
        static_cast<QAbstractButton*>(control->sendButton())->click();
        QTRY_COMPARE_WITH_TIMEOUT(session.bars.last(), QStringLiteral("Fax sent successfully."), 30'000);
        QVERIFY(server.requestsTo("api/convertImagesToPdf").isEmpty()); // the photo was stored already
        // The log was cleared just before the retry, so this counts only the document's second
        // upload.
        QCOMPARE(server.requestsTo("api/uploadFaxFile").size(), 1);
        // Stored names have a number in front of the file name, so only the ending is compared.
        QVERIFY(json::textOf(faxtest::lastBody(server, write).at("fax_path")).endsWith(QStringLiteral("big.pdf")));
    }

    // The server refused the fax: the next send stores the attachments again (the server may be refusing
    // what was stored), then sends the fax.
    void refusedFaxStoresItsFilesAgain_data()
    {
        QTest::addColumn<bool>("message"); // the new-message form, else the new-fax form
        QTest::newRow("fax") << false;
        QTest::newRow("message") << true;
    }
    // This is the counterpart of stoppedUpload. There the stored photo is used again after a stop;
    // here the write itself was refused, so neither stored path may be reused.
    void refusedFaxStoresItsFilesAgain()
    {
        QFETCH(bool, message);
        FaxSession session;
        const auto [screen, attachments, control] = openEither(session, message);
        attachments->setPhotoPath(session.file("photo.jpg", "\xFF\xD8\xFF jpeg"));
        attachments->setDocumentPath(session.file("memo.pdf"));
        const QString write = message ? QStringLiteral("api/newFaxMsg") : QStringLiteral("api/newFax");
        // Only the last request is refused. Both files are stored normally, so the form has paths
        // it could reuse.
        session.server().setOverride(write, {.status = 422, .body = R"({"message":"The fax path is invalid."})"});
        send(session, screen, control);
        QCOMPARE(session.bars.last(), QStringLiteral("Failed to send the fax. Please try again."));
        QCOMPARE(session.top(), screen);

        // The refusal is lifted and the log emptied, so the counts below belong to the second send
        // alone.
        session.server().clearOverrides();
        session.server().clearRequests();
        send(session, screen, control);
        QCOMPARE(session.bars.last(), QStringLiteral("Fax sent successfully."));
        // One conversion and one upload show that both files were stored anew. Their counts also
        // make the comparison of places below meaningful, since a missing upload would have the
        // place -1.
        QCOMPARE(session.server().requestsTo("api/convertImagesToPdf").size(), 1);
        QCOMPARE(session.server().requestsTo("api/uploadFaxFile").size(), 1);
        QVERIFY(indexOf(session.server(), "api/uploadFaxFile") < indexOf(session.server(), write));
    }

    // Back while the fax is being posted: the form goes, and its outcome still shows on the screen below;
    // exactly one fax went out. Before that, keys pressed into the form changed nothing it had sent.
    void leftWhileSending_data()
    {
        QTest::addColumn<bool>("message"); // the new-message form, else the new-fax form
        QTest::addColumn<bool>("stored");
        // With the session ended no bar may appear, whether the fax was stored or refused, so both
        // outcomes have such a row.
        QTest::addColumn<bool>("signedOut"); // the session ended before the reply came
        QTest::newRow("fax, sent") << false << true << false;
        QTest::newRow("fax, refused") << false << false << false;
        QTest::newRow("message, sent") << true << true << false;
        QTest::newRow("message, refused") << true << false << false;
        QTest::newRow("fax, sent, signed out") << false << true << true;
        QTest::newRow("message, refused, signed out") << true << false << true;
    }
    // The reply is held back while the form is left, and released only after the form is gone.
    // This fixes the order of events: the fax has reached the server, the user goes back, and then
    // the outcome comes in.
    void leftWhileSending()
    {
        QFETCH(bool, message);
        QFETCH(bool, stored);
        QFETCH(bool, signedOut);
        FaxSession session;
        QWidget* screen = nullptr;
        faxsms::FaxAttachments* attachments = nullptr;
        faxsms::SendControl* control = nullptr;
        QLineEdit* manual = nullptr;
        if (message) {
            std::tie(screen, attachments, control) = openEither(session, true);
        } else {
            // The new-fax form opens under MANUAL because its recipient is then an editable line
            // to type into. The new-message form has no such field, so manual stays null for it
            // and the key check is skipped.
            auto* form = openCreate(session, std::nullopt, QStringLiteral("MANUAL"));
            form->manualField()->setText(QStringLiteral("+1 416 555 0110"));
            manual = form->manualField()->controller();
            std::tie(screen, attachments, control) = std::tuple(form, form->attachments(), form->sendControl());
        }
        attachments->setDocumentPath(session.file("memo.pdf"));
        const QString write = message ? QStringLiteral("api/newFaxMsg") : QStringLiteral("api/newFax");
        if (!stored)
            session.server().setOverride(write, {.status = 422, .body = R"({"message":"The remote is invalid."})"});
        session.server().clearRequests();
        session.server().hold(write);
        // The guard releases the held request even if a check fails and leaves the function early,
        // so it does not stay held.
        const auto released = qScopeGuard([&session, &write] { session.server().release(write); });
        const testsupport::RepliesSeen replies(session.server());
        static_cast<QAbstractButton*>(control->sendButton())->click();
        // One held request proves that the fax has reached the server, so the keys and the Back
        // click below fall within the send.
        QTRY_COMPARE_WITH_TIMEOUT(session.server().heldCount(write), 1, 5000);
        if (manual) {
            manual->setFocus();
            // The two digits go to the focused field while the send is running and must leave its
            // text as it was.
            QTest::keyClicks(manual, QStringLiteral("99"));
            QCOMPARE(manual->text(), QStringLiteral("+1 416 555 0110"));
        }
        // The QPointer turns null when the form is deleted, which is what the wait below looks
        // for. From then on screen, attachments, control and manual point to deleted objects and
        // must not be used.
        QPointer<QWidget> form(screen);
        QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_VERIFY(!form);
        // The count is taken after the form has gone and before the reply is released, so a
        // further bar can be put down to the outcome of the fax.
        const qsizetype bars = session.bars.size();
        if (signedOut)
            session::Work::endAll();
        session.server().release(write);
        if (signedOut) {
            // That no bar appears can be judged only once the answer has been handled. Checking
            // sooner would pass even if a bar were about to come.
            QVERIFY(replies.allAnswered(write)); // the late answer has come and been handled
            testsupport::World::settle();
            QCOMPARE(session.bars.size(), bars);
            QCOMPARE(session.server().requestsTo(write).size(), 1);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(session.bars.size() > bars, 5000);
        QCOMPARE(session.bars.last(),
                 stored ? QStringLiteral("Fax sent successfully.") : QStringLiteral("Failed to send the fax. Please try again."));
        QCOMPARE(session.server().requestsTo(write).size(), 1);
        // The body must hold the number as it was when Send was clicked, without the digits typed
        // later.
        if (!message)
            QCOMPARE(faxtest::lastBody(session.server(), write).at("remote"), boost::json::value("+1 416 555 0110"));
    }

    // The document is attached, so the recipient is all that is lacking. The first send has no
    // source and puts the error at the source box. The second has MANUAL with an empty field and
    // puts the error at that field.
    void invalidForm()
    {
        FaxSession session;
        auto* screen = openCreate(session);
        screen->attachments()->setDocumentPath(session.file("memo.pdf"));
        send(session, screen, screen->sendControl());
        QCOMPARE(session.bars.last(), QStringLiteral("Please fill in the fields."));
        QVERIFY(screen->faxToError()->isVisible());
        QCOMPARE(screen->faxToError()->text(), QStringLiteral("this field this required"));
        screen->chooseSource(QStringLiteral("MANUAL"));
        send(session, screen, screen->sendControl());
        QCOMPARE(session.bars.last(), QStringLiteral("Please fill in the fields."));
        QCOMPARE(screen->manualField()->errorText(), QStringLiteral("This field is required"));
        // After both sends no file was uploaded, so the form checks its fields before it stores
        // anything.
        QVERIFY(session.server().requestsTo("api/uploadFaxFile").isEmpty());
    }

    // The lists can fail in three ways: an error status, data that is no object, or an object
    // whose lists have the wrong form, with the organization numbers as an object and the
    // customers as an array.
    void optionsFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("500") << 500 << R"({"message":"Server Error"})";
        QTest::newRow("malformed data") << 200 << R"({"data": "none"})";
        QTest::newRow("lists of the wrong form") << 200 << R"({"data": {"org_phones": {"a": 1}, "customer_phones": ["+1"]}})";
    }
    void optionsFailure()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        FaxSession session;
        session.server().setOverride("api/getPhones", {.status = status, .body = body.toUtf8()});
        auto* screen = openCreate(session, QStringLiteral("+1 416 555 0110"), QStringLiteral("customers"));
        QVERIFY(screen->options().organization.empty());
        QVERIFY(screen->options().customers.empty());
        QCOMPARE(screen->recipientSource(), std::optional<QString>("customers"));
        QCOMPARE(screen->recipientNumber(), std::optional<QString>("+1 416 555 0110"));
        QCOMPARE(screen->numberPicker()->accessibleName(), QStringLiteral("Customer Number"));
        // The preset number is still held by the form, but with an empty list there is no entry to
        // show for it, so the picker shows its hint.
        QCOMPARE(QAccessible::queryAccessibleInterface(screen->numberPicker())->text(QAccessible::Value),
                 QStringLiteral("Select Customer Number"));
        QCOMPARE(screen->organizationPicker()->accessibleName(), QStringLiteral("Organization Number"));
        QCOMPARE(QAccessible::queryAccessibleInterface(screen->organizationPicker())->text(QAccessible::Value),
                 QStringLiteral("Select Organization Number"));
    }

    // The reply is delayed by 300 ms so that the source is changed before the lists arrive. The
    // form is opened directly, because openCreate would wait for the lists first. Their arrival
    // must neither bring back the preset source nor the number that the change cleared.
    void userChoiceBeforeOptionsKeepsIt()
    {
        FaxSession session;
        session.server().setOverride("api/getPhones", {.status = 200, .body = R"({"data": {}})", .delay = std::chrono::milliseconds(300)});
        auto* screen = session.open(new FaxCreateScreen(QStringLiteral("+1 416 555 0110"), QStringLiteral("customers")));
        screen->chooseSource(QStringLiteral("vendors"));
        QTRY_VERIFY(screen->optionsLoaded());
        QCOMPARE(screen->recipientSource(), std::optional<QString>("vendors"));
        QCOMPARE(screen->recipientNumber(), std::nullopt);
    }

    void pickedDocumentIsShownByItsOwnName()
    {
        FaxSession session;
        auto* screen = openCreate(session);
        session.pickedFiles = {session.file("Order 7.pdf")};
        // waitFor runs the event loop until the coroutine has ended, so the path can be compared
        // right after it.
        QCoro::waitFor(screen->attachments()->_pickDocuments());
        QCOMPARE(screen->attachments()->documentPath(), session.pickedFiles.first());
        testsupport::settle();
        QVERIFY(testsupport::findByText(screen->attachments()->filesBox(), QStringLiteral("Order 7.pdf")));
        const auto& groups = session.pickerArguments.at("acceptedTypeGroups").as_array();
        QCOMPARE(groups.at(0).at("extensions"), (boost::json::array{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"}));
        // A cancelled picker changes nothing; the delete button empties the document.
        session.pickedFiles.clear();
        QCoro::waitFor(screen->attachments()->_pickDocuments());
        // Asking the session for the same file name again must give the same path for this
        // comparison to hold.
        QCOMPARE(screen->attachments()->documentPath(), session.file("Order 7.pdf"));
        screen->attachments()->filesBox()->findChild<QAbstractButton*>("deleteFileButton")->click();
        QTRY_VERIFY(screen->attachments()->documentPath().isEmpty());
        testsupport::settle();
        QVERIFY(testsupport::findByText(screen->attachments()->filesBox(), QStringLiteral("No File")));
        // Without a camera the photo attaches nothing.
        QCoro::waitFor(screen->attachments()->_takePhoto());
        QVERIFY(screen->attachments()->photoPath().isEmpty());
    }

    void message_data()
    {
        QTest::addColumn<bool>("numbers"); // the conversation has "local" and "remote"
        QTest::addColumn<QString>("faxReply");
        QTest::addColumn<QString>("bar");
        QTest::newRow("stored") << true << ""
                                << "Fax sent successfully.";
        QTest::newRow("no local nor remote") << false << ""
                                             << "Fax sent successfully.";
        QTest::newRow("refused") << true << "422"
                                 << "Failed to send the fax. Please try again.";
    }
    void message()
    {
        QFETCH(bool, numbers);
        QFETCH(QString, faxReply);
        QFETCH(QString, bar);
        FaxSession session;
        // The two numbers are removed from the record given to the form, which then has to send
        // the fax without them.
        RecordMap group = session.group(3);
        if (!numbers) {
            group.erase("local");
            group.erase("remote");
        }
        if (!faxReply.isEmpty())
            session.server().setOverride("api/newFaxMsg", {.status = faxReply.toInt(), .body = "{}"});
        auto* screen = session.open(new FaxMessageCreateScreen(group));
        screen->attachments()->setDocumentPath(session.file("reply.pdf"));
        send(session, screen, screen->sendControl());
        QCOMPARE(session.bars.last(), bar);
        const auto body = faxtest::lastBody(session.server(), "api/newFaxMsg");
        QCOMPARE(faxtest::keysOf(body), (QStringList{"faxgroups_id", "fax_path", "remote", "local"}));
        // The conversation is named by the text "3", not by a number.
        QCOMPARE(body.at("faxgroups_id"), boost::json::value("3"));
        // A missing number is sent as a JSON null with its key still present, so the list of keys
        // is the same in every row.
        QCOMPARE(body.at("remote"), numbers ? boost::json::value("+1 905 555 0120") : boost::json::value(nullptr));
        QCOMPARE(body.at("local"), numbers ? boost::json::value("+14165550100") : boost::json::value(nullptr));
        // This part needs a stored fax, so the refused row skips it, as does the row without
        // numbers.
        if (faxReply.isEmpty() && numbers) {
            // The devserver adds the message to the conversation, newest first.
            const auto* stored = session.server().store().find("FaxGroup", "3");
            QCOMPARE(stored->at("messages").as_array().size(), 3u);
            // The preview address is the server's base address, then "storage/", then the path
            // that was sent. A path fax/a.pdf would thus end in storage/fax/a.pdf.
            QCOMPARE(stored->at("latest_message").at("preview"),
                     boost::json::value((session.server().baseUrl() + "storage/" + json::textOf(body.at("fax_path"))).toStdString()));
        }
        // Comparing the two truth values covers both ends in one line: the form is still on top
        // exactly when the send was refused.
        QCOMPARE(session.top() == screen, !faxReply.isEmpty());
    }
};

QUENRIDGE_TEST_MAIN(TestFaxSend)
#include "tst_fax_send.moc"
