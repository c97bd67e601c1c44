// The fax and schedule calls against the devserver.

#include "test_main.h"
#include "Api/crud_api.h"
#include "tst_write_fixture.h"

using namespace writetest;
using namespace std::chrono_literals;

namespace {

// Checks CrudApi's fax options, schedule, fax sending, document upload and image conversion, both
// against the devserver's own replies and against forced failures. Uploads and conversions need a
// real file, so writeFile first puts the bytes at the session's path for that name and aborts the
// run if they cannot all be written. The failure tests take a row of status, body and expected
// result, make the server or the link fail that way, then compare the outcome with the row and
// look for the log line. A status of -1 in those rows stands for no connection.
QString writeFile(const WriteSession& session, const QString& name, const QByteArray& bytes)
{
    const QString path = session.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestFaxCalls : public QObject {
    Q_OBJECT
    WriteSession session;

private slots:
    void init()
    {
        session.open();
        // The time-out is shared by all calls and readFailures lowers it to 100ms, so it is put
        // back before each test.
        CrudApi::faxScheduleTimeout = 60s;
    }
    void cleanup() { session.close(); }

    void readsFromTheDevserver()
    {
        const RecordMap options = QCoro::waitFor(CrudApi::getFaxOptions(session.token));
        const auto& data = options.at("data").as_object();
        // The five groups come in two shapes, lists for the first two and objects for the other
        // three, so code that walks them cannot treat them alike.
        for (const char* key : {"org_phones", "contact_phones"})
            QVERIFY(data.at(key).is_array());
        for (const char* key : {"customer_phones", "vendor_phones", "lead_phones"})
            QVERIFY(data.at(key).is_object());

        const RecordMap schedule = QCoro::waitFor(CrudApi::getSchedule({{"user_id", 1}}, session.token));
        const auto& events = schedule.at("data").as_array();
        // Without this check the loop below would pass on an empty schedule.
        QVERIFY(!events.empty());
        for (const auto& event : events)
            QVERIFY(event.at("date").is_string());

        const auto phones = session.server->requestsTo("api/getPhones");
        QCOMPARE(phones.size(), 1);
        QCOMPARE(phones[0].method, QByteArray("GET"));
        const auto sent = session.server->requestsTo("api/getSchedule");
        // The map given to getSchedule is sent as the body, unchanged.
        QCOMPARE(sent[0].json(), parse(R"({"user_id":1})"));
        // The GET request carries the JSON content type as well, although it sends no record.
        for (const auto& request : {phones[0], sent[0]}) {
            QCOMPARE(request.header("Authorization"), "Bearer " + session.token.toUtf8());
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        }
    }

    void readFailures_data()
    {
        // fax chooses between getFaxOptions and getSchedule, and kind chooses how the call is made
        // to fail.
        QTest::addColumn<bool>("fax");
        QTest::addColumn<QString>("kind"); // "status", "never", "refused", "not JSON", "list"
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("logLine");

        // There are two failure shapes. A reply that arrived but cannot be used gives empty data
        // only, while a call that got no reply also carries statusCode 400.
        const QByteArray empty = R"({"data":[]})";
        const QByteArray unreachable = R"({"statusCode":400,"data":[]})";
        // Five kinds of failure for each of the two calls give ten rows.
        for (bool fax : {true, false}) {
            const char* call = fax ? "fax options" : "schedule";
            const QString name = fax ? "getFaxOptions" : "getSchedule";
            QTest::addRow("%s: 500", call) << fax << "status" << empty
                                           << (fax ? "❌ Failed to fetch fax options: {\"message\":\"Server Error\"}"
                                                   : "❌ getSchedule failed: {\"message\":\"Server Error\"}");
            QTest::addRow("%s: time-out", call) << fax << "never" << unreachable << name + " : Timeout: Server took too long to respond";
            QTest::addRow("%s: no connection", call) << fax << "refused" << unreachable << name + " : No internet connection";
            // Only the start of the line is expected, as the rest is the text of the exception.
            const QString exception = fax ? "❗ Exception while fetching fax options: " : "❗ getSchedule exception: ";
            QTest::addRow("%s: not JSON", call) << fax << "not JSON" << empty << exception;
            QTest::addRow("%s: a list", call) << fax << "list" << empty << exception;
        }
    }
    void readFailures()
    {
        QFETCH(bool, fax);
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        QFETCH(QString, logLine);
        const QString path = fax ? "api/getPhones" : "api/getSchedule";
        // "refused" changes the session's link, so the call does not reach the server; the other
        // kinds leave the link alone and override the reply. The last branch serves both "list"
        // and "not JSON" with status 200, so those calls fail on the body alone.
        if (kind == "status")
            session.server->setOverride(path, answer(500, R"({"message":"Server Error"})"));
        else if (kind == "never")
            session.server->setOverride(path, {.never = true});
        else if (kind == "refused")
            session.setLink(testsupport::refusedBaseUrl());
        else
            session.server->setOverride(path, answer(200, kind == "list" ? "[]" : "<html>"));
        // Only the call that is never answered waits for the time-out.
        CrudApi::faxScheduleTimeout = kind == "never" ? 100ms : 60s;

        const RecordMap reply = QCoro::waitFor(fax ? CrudApi::getFaxOptions(session.token)
                                                   : CrudApi::getSchedule({{"user_id", 1}}, session.token));
        // Compares the whole map, so a statusCode that is missing or not expected fails the row.
        QCOMPARE(boost::json::value(reply), parse(result.toStdString()));
        const QString log = WriteSession::logText();
        // The leading ": " ties the text to the start of the logged message.
        QVERIFY2(log.contains(": " + logLine), qPrintable(log));
        // Each failure is logged once. The "not JSON" and "a list" rows share the same text, so
        // this also needs a log that starts without the lines of the row before.
        QCOMPARE(log.count(logLine), 1);
    }

    void newFaxOnTheDevserver()
    {
        // Uploads first, because both sends below refer to the document by the path the server
        // returned.
        const QString path = QCoro::waitFor(CrudApi::uploadFaxFile(writeFile(session, "memo.pdf", "%PDF-1.4"), session.token));
        QVERIFY(!path.isEmpty());
        // Counts are taken beforehand and compared as differences, so records already in the store
        // do not matter.
        const std::size_t groupsBefore = session.server->store().records("FaxGroup").size();
        const std::size_t messagesBefore = session.server->store().records("FaxMsg").size();
        QVERIFY(QCoro::waitFor(CrudApi::newFax({{"local", "+14165550100"},
                                                {"remote_fax_source", "customers"},
                                                {"remote", "+14165550110"},
                                                {"fax_path", path.toStdString()}},
                                               session.token))
                    .stored());
        const auto& groups = session.server->store().records("FaxGroup");
        QCOMPARE(groups.size(), groupsBefore + 1);
        // A new group is added at the end of the store, so the last record is the one newFax
        // created.
        const auto groupId = groups.back().at("id");

        // Adds a message to the existing group. The group's id is sent as text, whatever its type
        // in the store.
        QVERIFY(QCoro::waitFor(CrudApi::newFaxMessage({{"faxgroups_id", json::textOf(groupId).toStdString()},
                                                       {"fax_path", path.toStdString()},
                                                       {"remote", "+14165550110"},
                                                       {"local", "+14165550100"}},
                                                      session.token))
                    .stored());
        const auto& messages = session.server->store().records("FaxMsg");
        // Counted over both sends: together they add two messages but only one group.
        QCOMPARE(messages.size(), messagesBefore + 2);
        QCOMPARE(messages.back().at("fax_path"), boost::json::value(path.toStdString()));
        // The refusal lines of both calls contain "Fax" with a capital (see sendFailures_data), so
        // its absence shows that neither was logged.
        QVERIFY(!WriteSession::logText().contains("Fax"));
    }

    void sendFailures_data()
    {
        QTest::addColumn<bool>("message"); // newFaxMessage, else newFax
        QTest::addColumn<int>("status");   // -1: no connection
        QTest::addColumn<QString>("logLine");
        QTest::newRow("new fax: 422") << false << 422 << "❌ New Fax is not added";
        // Ends with a space because the text of the exception follows, unlike the fixed lines of
        // the other three rows.
        QTest::newRow("new fax: no connection") << false << -1 << "❗ Error while adding new fax: ";
        QTest::newRow("message: 500") << true << 500 << "❌ New Fax Message is not added";
        QTest::newRow("message: no connection") << true << -1 << "❗ No internet connection";
    }
    void sendFailures()
    {
        QFETCH(bool, message);
        QFETCH(int, status);
        QFETCH(QString, logLine);
        replyWith(session, message ? "api/newFaxMsg" : "api/newFax", status, R"({"message":"no"})");
        const WriteOutcome outcome = QCoro::waitFor(message ? CrudApi::newFaxMessage({{"faxgroups_id", "1"}}, session.token)
                                                            : CrudApi::newFax({{"remote", "1"}}, session.token));
        // No connection must come out as NotReached and an error status as Refused, so that a
        // caller can tell a send that got no answer from one the server turned down.
        QCOMPARE(outcome.kind, status < 0 ? WriteOutcome::Kind::NotReached : WriteOutcome::Kind::Refused);
        // The message comes from the reply's body, {"message":"no"}, so it is checked only when
        // there was a reply.
        if (status > 0)
            QCOMPARE(outcome.message, QString("no"));
        const QString log = WriteSession::logText();
        QVERIFY2(log.contains(": " + logLine), qPrintable(log));
        // For newFaxMessage without a connection nothing may follow the line, not even the text of
        // an exception. trimmed drops the line break at the end.
        if (message && status < 0)
            QVERIFY(log.trimmed().endsWith(logLine));
    }

    void uploadsTheDocument()
    {
        const QByteArray bytes = "%PDF-1.4 scanned letter";
        const QString path = QCoro::waitFor(CrudApi::uploadFaxFile(writeFile(session, "letter.pdf", bytes), session.token));
        // Only the end is compared, since the server chooses the rest of the path.
        QVERIFY(path.endsWith("letter.pdf"));

        const auto sent = session.server->requestsTo("api/uploadFaxFile");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header("Authorization"), "Bearer " + session.token.toUtf8());
        // The document travels as a multipart part called "file", with only the file's name and
        // not its folder.
        QVERIFY(sent[0].body.contains(R"(name="file"; filename="letter.pdf")"));
        // The part is sent as plain bytes, whatever the file's extension says.
        QVERIFY(sent[0].body.contains("Content-Type: application/octet-stream"));

        // The stored document is served from the tenant's storage.
        net::HttpRequest fetch("GET", QUrl(session.server->baseUrl() + "storage/" + path));
        const auto stored = QCoro::waitFor(net::send(fetch));
        QCOMPARE(stored.status, 200);
        QCOMPARE(stored.body, bytes);
    }

    // A name that looks like a path in either convention still sends only its last element.
    void uploadNameNeverNamesAFolder()
    {
        // Where the backslash is not a separator, as on Linux, this creates one file with that
        // whole name, so taking the last element by the system's own rule would not be enough.
        const QString path = writeFile(session, "..\\..\\evil.pdf", "x");
        QVERIFY(!QCoro::waitFor(CrudApi::uploadFaxFile(path, session.token)).isEmpty());
        const auto sent = session.server->requestsTo("api/uploadFaxFile");
        // The quotes are part of the text looked for, so a name with a folder left in front of it
        // does not match.
        QVERIFY(sent[0].body.contains(R"(filename="evil.pdf")"));
    }

    void uploadReplies_data()
    {
        QTest::addColumn<int>("status"); // -1: no connection
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("path") << 200 << QByteArray(R"({"path":"fax/P.pdf"})") << "fax/P.pdf"
                              << "";
        // An object without a path comes back as readable map text, with no quotes round its keys,
        // and not as JSON.
        QTest::newRow("object without path") << 200 << QByteArray(R"({"stored":true,"n":1})") << "{stored: true, n: 1}"
                                             << "";
        // A path that is not text is not converted. The whole body is returned with the space and
        // line break around it removed, so {"path":5} and not 5.
        QTest::newRow("path not text") << 200 << QByteArray(" {\"path\":5}\n") << "{\"path\":5}"
                                       << "";
        // A body that is itself a JSON string loses its quotes.
        QTest::newRow("JSON text") << 200 << QByteArray(R"("fax/Q.pdf")") << "fax/Q.pdf"
                                   << "";
        QTest::newRow("number") << 200 << QByteArray("42") << "42"
                                << "";
        // A body that is not JSON is taken as the path, without its line break.
        QTest::newRow("plain text") << 200 << QByteArray("fax/R.pdf\n") << "fax/R.pdf"
                                    << "";
        // Failures return an empty path, and only the log tells why. %1 is replaced by the path of
        // the uploaded file in uploadReplies.
        QTest::newRow("500") << 500 << QByteArray("broken") << ""
                             << "❌ Upload failed: %1. Status: 500, Response: broken";
        QTest::newRow("no connection") << -1 << QByteArray() << ""
                                       << "❗ Exception during file upload: ";
    }
    void uploadReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        QFETCH(QString, logLine);
        // All replies are declared as text/plain, the JSON ones included, so the result has to
        // come from the body and not from the content type.
        replyWith(session, "api/uploadFaxFile", status, reply, "text/plain");
        const QString file = writeFile(session, "doc.pdf", "x");
        QCOMPARE(QCoro::waitFor(CrudApi::uploadFaxFile(file, session.token)), result);
        if (!logLine.isEmpty()) {
            const QString log = WriteSession::logText();
            QVERIFY2(log.contains(": " + logLine.arg(file)), qPrintable(log));
        }
    }

    void convertsTheImage()
    {
        const QString image = writeFile(session, "photo.jpg", "\xFF\xD8\xFF\xE0 jpeg");
        const CrudApi::PdfConversion converted = QCoro::waitFor(CrudApi::convertImagesToPdf(image, session.token));
        QVERIFY(!converted.error);
        // One image gives one address, although the result is a list.
        QCOMPARE(converted.addresses.size(), 1);
        // The document keeps the image's name with the extension changed: photo.jpg becomes
        // photo.pdf.
        QVERIFY(converted.addresses.first().endsWith("photo.pdf"));
        // The part is called "image" here, where uploadFaxFile calls it "file".
        QVERIFY(session.server->requestsTo("api/convertImagesToPdf")[0].body.contains(R"(name="image"; filename="photo.jpg")"));

        // The address is relative to storage/ on the server, so the base URL has to be put in
        // front before it can be fetched.
        const auto stored = QCoro::waitFor(net::send({"GET", QUrl(session.server->baseUrl() + "storage/" + converted.addresses.first())}));
        QVERIFY(stored.body.startsWith("%PDF-"));
    }

    void conversionReplies_data()
    {
        QTest::addColumn<int>("status"); // -1: no connection
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<bool>("error");
        // A missing or null imageUrl gives a list with one empty string, not an empty list, so a
        // caller cannot take a non-empty list as a sign of success.
        QTest::newRow("no imageUrl") << 200 << QByteArray("{}") << QStringList{""} << false;
        QTest::newRow("imageUrl null") << 200 << QByteArray(R"({"imageUrl":null})") << QStringList{""} << false;
        // An error status gives no addresses and sets no error, so the reason is found only in the
        // log.
        QTest::newRow("500") << 500 << QByteArray("broken") << QStringList{} << false;
        // From here on error is set: a value of the wrong type, a body of the wrong kind, or no
        // connection.
        QTest::newRow("imageUrl a number") << 200 << QByteArray(R"({"imageUrl":3})") << QStringList{} << true;
        QTest::newRow("a list") << 200 << QByteArray("[]") << QStringList{} << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringList{} << true;
        QTest::newRow("no connection") << -1 << QByteArray() << QStringList{} << true;
    }
    void conversionReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, addresses);
        QFETCH(bool, error);
        replyWith(session, "api/convertImagesToPdf", status, reply);
        const QString image = writeFile(session, "photo.jpg", "x");
        const auto converted = QCoro::waitFor(CrudApi::convertImagesToPdf(image, session.token));
        QCOMPARE(converted.addresses, addresses);
        // Checks only whether an error is present, not what it says.
        QCOMPARE(converted.error.has_value(), error);
        if (status == 500)
            QVERIFY(WriteSession::logText().contains(": ❌ Failed to upload image: " + image + ". Status code: 500. Response: broken"));
    }

    void missingFilesSendNothing()
    {
        // The file is never created; filePath only gives its name.
        const QString missing = session.filePath("gone.pdf");
        QCOMPARE(QCoro::waitFor(CrudApi::uploadFaxFile(missing, session.token)), QString());
        const auto converted = QCoro::waitFor(CrudApi::convertImagesToPdf(missing, session.token));
        // The result looks the same as after a 500 reply: no addresses and no error.
        QVERIFY(converted.addresses.isEmpty() && !converted.error);
        // Both calls stop at the missing file, before any request is sent.
        QVERIFY(session.server->requests().isEmpty());
        // One line from each of the two calls.
        QCOMPARE(WriteSession::logText().count(": ❌ File does not exist: " + missing), 2);
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestFaxCalls)
#include "tst_fax_calls.moc"
