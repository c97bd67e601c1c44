// The module screens' own writes against the devserver: every outcome of the JSON write and of the file
// upload, the requests they send, and the devserver's child records and stored files.

#include "test_main.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "Api/sync_cache.h"
#include "scratch_stores.h"
#include "core/http.h"
#include "shared/screen_parts/screen_writes.h"

#include <QDirIterator>
#include <QNetworkReply>

using testsupport::SignedInSession;

namespace {

using Kind = WriteOutcome::Kind;

// Sets just the status and the body; the override's other fields, such as delay and never, keep
// their defaults, so the devserver sends this reply in place of its own as soon as the request is
// in.
devserver::Override answer(int status, QByteArray body)
{
    return {.status = status, .body = std::move(body)};
}

// Turns the enum into words so that a failed QCOMPARE prints a readable kind. Whatever is neither
// Stored nor Refused reads "not reached", so a new kind would need its own word here or two kinds
// would compare as equal.
QString kindName(Kind kind)
{
    return kind == Kind::Stored ? "stored" : kind == Kind::Refused ? "refused" : "not reached";
}

} // namespace

// Each slot runs between its own init() and cleanup(), so overrides, stored records and request
// logs start fresh for each data row. The time-outs are different: they are process-wide settings,
// and a test that shortens one has to see it put back.
class TestScreenWrites : public QObject {
    Q_OBJECT
    SignedInSession session;

    // Puts a file with the given bytes in the session's own folder and returns its full path. The
    // QFile closes when it goes out of scope, which flushes the bytes to disk before the caller
    // starts to upload them.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(session.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

private slots:
    void init() { session.open(); }
    void cleanup()
    {
        // The limit is static and outlives the session. Without this line the 300 ms of the
        // time-out row or the 600 ms of the reply-wait row would still apply to the tests that
        // follow.
        CrudApi::writeTimeout = std::chrono::seconds(60);
        session.close();
    }

    // The loop adds eight rows twice, once for the JSON write and once for the upload, because
    // both must judge the same answers alike. The rows after it hold cases where the two differ or
    // that are tried for one of them alone.
    void outcomes_data()
    {
        QTest::addColumn<bool>("upload");
        // The negative values are not HTTP statuses but tell outcomes() how to break the exchange.
        // With 0 no override is set at all.
        QTest::addColumn<int>("status"); // 0: the devserver's own answer; -1: no connection; -2: never
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepts201");
        QTest::addColumn<int>("kind");
        // "*" means that the wording is left open: outcomes() then asks for a sentence that is not
        // empty and shows no "<". Any other value must equal the outcome's message exactly,
        // including the empty string of a stored write.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("rateLimited");

        const QByteArray refused = "{\"message\":\"The notes field is required.\",\"errors\":{\"notes\":[\"required\"]}}";
        for (bool upload : {false, true}) {
            // Hands back the row's address because a lambda with a deduced return type would drop
            // the reference and try to copy the QTestData, which cannot be copied. The row belongs
            // to the test table, so the pointer stays valid after the lambda returns.
            const auto row = [&](const char* name) { return &QTest::addRow("%s %s", upload ? "upload" : "json", name); };
            *row("200") << upload << 0 << QByteArray() << false << int(Kind::Stored) << QString() << false;
            *row("201 where 201 stores") << upload << 201 << QByteArray(upload ? "\"a/b.pdf\"" : "{\"data\":{}}") << true
                                         << int(Kind::Stored) << QString() << false;
            *row("201 where only 200 stores") << upload << 201 << QByteArray("{\"message\":\"odd\"}") << false << int(Kind::Refused)
                                              << "odd" << false;
            *row("422 with errors") << upload << 422 << refused << false << int(Kind::Refused) << "The notes field is required." << false;
            *row("429") << upload << 429 << QByteArray("{\"message\":\"Too Many Attempts.\"}") << false << int(Kind::Refused)
                        << "Too Many Attempts." << true;
            *row("200 with the limit message") << upload << 200 << QByteArray("{\"message\":\"Too Many Attempts.\"}") << false
                                               << int(Kind::Refused) << "Too Many Attempts." << true;
            *row("500 HTML page") << upload << 500 << QByteArray("<html>Server Error</html>") << false << int(Kind::Refused) << QString("*")
                                  << false;
            *row("no connection") << upload << -1 << QByteArray() << false << int(Kind::NotReached) << "*" << false;
        }
        // A stored status stores the call's answer, any JSON or nothing at all; any other body (a proxy's
        // or captive portal's page) is not the server's answer.
        QTest::addRow("json 200 not JSON") << false << 200 << QByteArray("stored!") << false << int(Kind::NotReached)
                                           << "The reply is not JSON" << false;
        QTest::addRow("json 200 a list") << false << 200 << QByteArray("[1]") << false << int(Kind::Stored) << QString() << false;
        QTest::addRow("json 200 true") << false << 200 << QByteArray("true") << false << int(Kind::Stored) << QString() << false;
        // No body at all counts as stored for the JSON write, whereas "stored!" under the same
        // status does not: it is the unreadable body that makes the outcome NotReached, not the
        // lack of data.
        QTest::addRow("json 200 empty") << false << 200 << QByteArray() << false << int(Kind::Stored) << QString() << false;
        QTest::addRow("upload 200 not JSON") << true << 200 << QByteArray("stored!") << false << int(Kind::NotReached) << "*" << false;
        // Valid JSON with status 200 is not enough for an upload. The caller needs the stored
        // address, so a reply that has "path" but no file address ends as NotReached, with a
        // message that says so.
        QTest::addRow("upload 200 without a path")
            << true << 200 << QByteArray("{\"path\":\"x\"}") << false << int(Kind::NotReached) << "The reply holds no stored file" << false;
        QTest::addRow("json time-out") << false << -2 << QByteArray() << false << int(Kind::NotReached) << "*" << false;
    }
    void outcomes()
    {
        QFETCH(bool, upload);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepts201);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, rateLimited);

        // The override below is keyed by this path, so it must match the one the write really
        // uses: "addNote" is posted to "api/addNote", and a FileUpload that names no path goes to
        // "api/upload-file".
        const QString path = upload ? "api/upload-file" : "api/addNote";
        // The four cases exclude each other: -1 points the link at an address that refuses
        // connections, -2 leaves the request open for good, a positive status is answered as the
        // row says, and 0 passes every branch so that the devserver's own handler replies.
        if (status == -1)
            session.setLink(testsupport::refusedBaseUrl());
        else if (status == -2)
            session.server->setOverride(path, {.never = true});
        else if (status > 0)
            session.server->setOverride(path, answer(status, body));
        // Only the write that is never answered waits for the time-out.
        CrudApi::writeTimeout = std::chrono::milliseconds(status == -2 ? 300 : 60'000);

        // The caller decides which statuses mean stored. A 201 with {200, 201} is Stored; the same
        // 201 with {200} is Refused, and its "odd" message is passed on like that of an error
        // status.
        const QList<int> stored = accepts201 ? QList<int>{200, 201} : QList<int>{200};
        WriteOutcome outcome;
        if (upload) {
            writes::FileUpload request{.filePath = writeFile("report 1.pdf", "%PDF-1.4 test"), .storedStatuses = stored};
            outcome = QCoro::waitFor(writes::uploadFile(request, session.token));
        } else {
            CrudApi::Post request{.path = "addNote",
                                  .body = {{"model", "CustomerNote"}, {"customer_id", 1}, {"notes", "<p>Hi</p>"}},
                                  .storedStatuses = stored};
            outcome = QCoro::waitFor(CrudApi::post(session.token, request));
        }
        QCOMPARE(kindName(outcome.kind), kindName(Kind(kind)));
        QCOMPARE(outcome.rateLimited, rateLimited);
        // Only the row that is never answered may report a time-out. A refused connection is
        // NotReached as well, but has timedOut false, so the two can be told apart.
        QCOMPARE(outcome.timedOut, status == -2);
        // The sentence is what a user gets to read, so markup from an HTML error page must not
        // show up in it. For a row with "*" its exact words are free.
        if (message == "*")
            QVERIFY2(!outcome.sentence().isEmpty() && !outcome.sentence().contains(u'<'), qPrintable(outcome.sentence()));
        else
            QCOMPARE(outcome.message, message);
        if (status == 422) {
            QCOMPARE(outcome.status, 422);
            QVERIFY(outcome.errors.contains("notes"));
        }
        // Covers both reply shapes that the rows use for a stored upload: the devserver's own
        // answer and the bare JSON string "a/b.pdf" sent with status 201.
        if (outcome.stored() && upload)
            QVERIFY(!writes::storedPath(outcome).isEmpty());
    }

    void jsonRequest()
    {
        CrudApi::Post request{
            .path = "editNote", .query = QUrlQuery{{"id", "5"}}, .body = {{"model", "CustomerService"}, {"customer_id", 1}, {"qty", 2}}};
        // The canned answer keeps the devserver's own edit handler out of it: whether a record
        // with id 5 exists does not matter, since the test looks at the request alone.
        session.server->setOverride("api/editNote", answer(200, "{\"status\":true}"));
        const auto outcome = QCoro::waitFor(CrudApi::post(session.token, request));
        QVERIFY(outcome.stored());
        const auto sent = session.server->requestsTo("api/editNote");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.queryItemValue("id"), QStringLiteral("5"));
        QCOMPARE(sent[0].bearerToken(), session.token);
        QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
        // Compares the raw bytes, so it also fixes the order of the keys as given in the
        // initializer and the number 2 going out as a number, not as the text "2".
        QCOMPARE(sent[0].body, QByteArray("{\"model\":\"CustomerService\",\"customer_id\":1,\"qty\":2}"));
    }

    // The upload names the file after the last "/" of its path, sets only "Authorization" of its own and
    // the devserver serves the stored bytes back under "storage/".
    void uploadRequestAndStoredFile()
    {
        const QString file = writeFile("scan.pdf", "%PDF-1.4 scan");
        const auto outcome = QCoro::waitFor(writes::uploadFile({.filePath = file}, session.token));
        QVERIFY(outcome.stored());
        const auto sent = session.server->requestsTo("api/upload-file");
        QCOMPARE(sent.size(), 1);
        // The file lies in the session's folder, yet only "scan.pdf" may appear as the file name.
        // The field name "file" is the default, as the request above does not set one.
        QVERIFY(sent[0].body.contains("name=\"file\"; filename=\"scan.pdf\""));
        QVERIFY(sent[0].body.contains("Content-Type: application/octet-stream"));
        QVERIFY(sent[0].header("Accept").isEmpty());
        QCOMPARE(sent[0].bearerToken(), session.token);

        const QString stored = writes::storedPath(outcome);
        // Checks only the start and the end, which leaves the devserver free to put something
        // between "uploads/" and the original name.
        QVERIFY(stored.startsWith("uploads/") && stored.endsWith("scan.pdf"));
        net::HttpRequest get("GET", QUrl(session.server->baseUrl() + "storage/" + stored));
        const auto served = QCoro::waitFor(net::send(get));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, QByteArray("%PDF-1.4 scan"));
    }

    // Once the whole body is sent, waiting for the answer is not a stall: the server may take the write
    // time-out to store what it received; only no answer within that ends the upload as a time-out.
    void replyWaitAfterTheBody_data()
    {
        QTest::addColumn<int>("delayMs"); // -1: never answers
        QTest::addColumn<int>("writeTimeoutMs");
        QTest::addColumn<bool>("stored");
        // The delay of 800 ms is four times the 200 ms inactivity limit set in the test. The
        // upload can succeed only if that limit no longer counts once the body has gone.
        QTest::newRow("answer later than the inactivity time-out") << 800 << 60'000 << true;
        QTest::newRow("no answer within the write time-out") << -1 << 600 << false;
    }
    void replyWaitAfterTheBody()
    {
        QFETCH(int, delayMs);
        QFETCH(int, writeTimeoutMs);
        QFETCH(bool, stored);
        // Kept so that the process-wide limit can be put back. cleanup() restores the write
        // time-out but not this one.
        const auto defaultIdle = writes::uploadIdleTimeout();
        writes::setUploadIdleTimeout(std::chrono::milliseconds(200));
        CrudApi::writeTimeout = std::chrono::milliseconds(writeTimeoutMs);
        devserver::Override reply = answer(200, R"({"file":"uploads/scan.pdf"})");
        // The row's -1 becomes a delay of 0 here, because a negative delay has no meaning; the
        // next line turns the same -1 into "never".
        reply.delay = std::chrono::milliseconds(std::max(0, delayMs));
        reply.never = delayMs < 0;
        session.server->setOverride("api/upload-file", reply);
        const QString file = writeFile("scan.pdf", QByteArray(2 << 20, 's'));
        const auto outcome = QCoro::waitFor(writes::uploadFile({.filePath = file}, session.token));
        // Must come before the first check: a failing QCOMPARE returns from the function at once
        // and would leave the 200 ms limit in force for later tests.
        writes::setUploadIdleTimeout(defaultIdle);
        QCOMPARE(outcome.stored(), stored);
        QCOMPARE(outcome.timedOut, !stored);
        // An upload that got no answer in time has to stop the surrounding save, while the late
        // but stored one must let it go on.
        QCOMPARE(writes::stopsSave(outcome), !stored);
        QCOMPARE(outcome.unanswered, !stored); // the whole body had gone
    }

    // An image upload answers its stored address as "imageUrl": stored, and nothing is logged as an error.
    void imageUploadIsStored()
    {
        const QString file = writeFile("photo.png", "\x89PNG\r\n\x1a\n image");
        const auto outcome = QCoro::waitFor(
            writes::uploadFile({.path = "upload-image", .field = "image", .filePath = file}, session.token));
        QVERIFY(outcome.stored());
        QVERIFY(writes::storedPath(outcome).endsWith("photo.png"));
        QVERIFY2(!SignedInSession::logText().contains("upload-image"), qPrintable(SignedInSession::logText()));
    }

    // The stop message says what happened: no byte moved while the body went, or no answer came once it
    // had gone.
    void stopMessages()
    {
        // Both outcomes are the same time-out and differ in the unanswered flag alone, so the
        // change of wording can come from nothing else.
        WriteOutcome stalled = WriteOutcome::notReachedFor({}, true);
        QVERIFY(writes::stoppedText(stalled).contains("took no data"));
        WriteOutcome unanswered = stalled;
        unanswered.unanswered = true;
        QVERIFY(writes::stoppedText(unanswered).contains("did not answer"));
        QVERIFY(!writes::stoppedText(unanswered).contains("took no data"));
    }

    // A path that cannot be read ends as NotReached before a request is made. The empty request
    // list matters as much as the outcome, since an empty upload could otherwise leave a stored
    // file behind.
    void missingFileSendsNothing()
    {
        const auto outcome = QCoro::waitFor(writes::uploadFile({.filePath = session.filePath("gone.pdf")}, session.token));
        QVERIFY(outcome.notReached());
        QVERIFY(session.server->requestsTo("api/upload-file").isEmpty());
    }

    // The devserver's child records land in the store and the change log.
    void childRecordsReachTheChangeLog()
    {
        auto& store = session.server->store();
        // The log is compared with its size at this point, so entries it already holds do not
        // matter. One add and one edit make before + 2.
        const auto before = store.changeLog().size();
        auto added = QCoro::waitFor(
            CrudApi::post(session.token, {.path = "addNote", .body = {{"model", "TicketNote"}, {"ticket_id", 3}, {"notes", "first"}}}));
        QVERIFY(added.stored());
        // The new record's id comes from "data.id" in the reply, and the edit below depends on it:
        // that request names the record only through its "id" query item.
        const QString id = json::textOf(added.reply.at("data").at("id"));
        QVERIFY(store.find("TicketNote", id));
        auto edited = QCoro::waitFor(CrudApi::post(
            session.token, {.path = "editNote", .query = QUrlQuery{{"id", id}}, .body = {{"model", "TicketNote"}, {"notes", "second"}}}));
        QVERIFY(edited.stored());
        QCOMPARE(json::textOf(store.find("TicketNote", id)->at("notes")), QStringLiteral("second"));
        QCOMPARE(store.changeLog().size(), before + 2);
        QCOMPARE(store.changeLog().back().model, QStringLiteral("TicketNote"));

        // The devserver tells the two mistakes apart: an edit of an unknown id answers 404, a body
        // without "model" 422. Both run after the log was counted, so they cannot disturb that
        // check.
        const auto missing = QCoro::waitFor(
            CrudApi::post(session.token, {.path = "editNote", .query = QUrlQuery{{"id", "99999"}}, .body = {{"model", "TicketNote"}}}));
        QCOMPARE(missing.status, 404);
        const auto noModel = QCoro::waitFor(CrudApi::post(session.token, {.path = "addNote", .body = {{"notes", "x"}}}));
        QCOMPARE(noModel.status, 422);
    }

    // A stored write whose cache refresh fails is still stored; the failure is only logged.
    void storedWithAFailingRefresh()
    {
        // Registers one cached page before the write, so the refresh that follows it has a module
        // to ask about.
        QCoro::waitFor(HiveService::writeData(QString::fromLatin1(listModules), boost::json::array{moduleMap("TicketNoteF0P1")},
                                              session::Work::now()));
        session.server->setOverride("api/checkUpdatesSince", answer(500, "<html>down</html>"));
        const auto outcome = QCoro::waitFor(
            CrudApi::post(session.token, {.path = "addNote", .body = {{"model", "TicketNote"}, {"notes", "x"}}, .refreshCache = true}));
        QVERIFY(outcome.stored());
        // Shows that the refresh was really tried. Without this check the test would also pass if
        // refreshCache did nothing.
        QVERIFY(!session.server->requestsTo("api/checkUpdatesSince").isEmpty());
    }

    // Customers and employees whose rows carry passwords: after the module cache has read and refreshed
    // their pages, no store file and no log line holds a password.
    void cachedPagesHoldNoPasswords()
    {
        // All passwords set here share this prefix: the numbered ones of the loop and the later
        // one that ends in "new". One search for the prefix therefore finds each of them.
        const QByteArray secret = "Pa55-Secret-";
        for (const QString model : {"Customer", "Employee"}) {
            int n = 0;
            for (auto& row : session.server->store().records(model))
                row.as_object()["password"] = (secret + QByteArray::number(++n)).toStdString();
            // Guards against a devserver without rows for the model: no password would be set and
            // the searches below would find nothing for the wrong reason.
            QVERIFY(n > 0);
        }
        for (const QString model : {"Customer", "Employee"}) {
            const auto result = QCoro::waitFor(
                CrudApi::getData(ListDataKey(model, "0", 1), ListQuery::list(model, 1).toMap(), session.token, session::Work::now()));
            QCOMPARE(result.statusCode, 200);
            QVERIFY(!result.data.empty());
            for (const auto& row : result.data)
                QVERIFY(!row.as_object().contains("password"));
        }
        // A change refreshes the pages through the change log.
        auto& customer = session.server->store().records("Customer").at(0).as_object();
        // Goes through edit() rather than writing to the row as the loop above does, so that the
        // change is logged and the refresh has a reason to fetch the page again.
        session.server->store().edit("Customer", json::textOf(customer.at("id")), {{"password", "Pa55-Secret-new"}});
        const auto registry = QCoro::waitFor(HiveService::readData(QString::fromLatin1(listModules)));
        QVERIFY(registry && registry->is_array());
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry->get_array(), session::Work::now())));
        // Fetched straight from the list endpoint too.
        QCoro::waitFor(
            CrudApi::index(ListQuery::list("Employee", 2).toMap(), ListDataKey("Employee", "0", 2), session.token, session::Work::now()));
        testsupport::closeStores(); // everything on disk

        // Set once a customer's name turns up in one of the files. If the stores were encrypted or
        // empty, the password search would pass without proving anything.
        bool sawRows = false;
        QDirIterator files(session.world->root(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(secret), qPrintable(file.fileName()));
            sawRows = sawRows || bytes.contains(json::textOf(customer.at("name")).toUtf8());
        }
        QVERIFY2(sawRows, "the pages were stored in the clear, so the check above means something");
        // The stores were closed to get the data on disk; opening them again lets cleanup() close
        // the session in its usual state.
        QVERIFY(testsupport::openStores());
        QVERIFY(!SignedInSession::logText().contains(QString::fromLatin1(secret)));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included in that same file, below the class, since
// it refers to the class's members.
QUENRIDGE_TEST_MAIN(TestScreenWrites)
#include "tst_screen_writes.moc"
