// Every write call over the shapes a reply can take: a call judged by its status alone (a note, a
// message, a saved filter, a fax, a mark as read) takes any JSON answer on a stored status, or none, as
// stored; a call that reads the record from its reply (the generic create and edit, a post that reads
// the record) takes only a JSON object. A proxy's or captive portal's page is never a stored save. Checked
// at the outcome, at the words the bar shows of it, and at the server, which saw the write once and was
// not asked to refresh anything after a reply that is not its own.

#include "test_main.h"
#include "Api/crud_api.h"
#include "modules/filters/cubit/filter.h"
#include "tst_write_fixture.h"
#include "tst_write_screen.h"
#include "ui/outcome_messages.h"

using namespace writetest;

namespace {

enum class Call { Post, PostTaking204, PostRefreshing, PostReadingRecord, Create, Edit, CreateFilter, DeleteFilter, NewFax, NewFaxMessage };

QString endpointOf(Call call)
{
    switch (call) {
    case Call::Post:
    case Call::PostTaking204:
    case Call::PostRefreshing:
    case Call::PostReadingRecord:
        return QStringLiteral("api/addNote");
    case Call::Create:
    case Call::CreateFilter:
        return QStringLiteral("api/create");
    case Call::Edit:
        return QStringLiteral("api/edit");
    case Call::DeleteFilter:
        return QStringLiteral("api/deleteFilter");
    case Call::NewFax:
        return QStringLiteral("api/newFax");
    case Call::NewFaxMessage:
        return QStringLiteral("api/newFaxMsg");
    }
    return {};
}

QCoro::Task<WriteOutcome> send(Call call, QString token)
{
    const RecordMap note{{"model", "CustomerNote"}, {"customer_id", 1}, {"notes", "Called back"}};
    switch (call) {
    case Call::Post:
        return CrudApi::post(token, {.path = QStringLiteral("addNote"), .body = note});
    case Call::PostTaking204:
        return CrudApi::post(token, {.path = QStringLiteral("addNote"), .body = note, .storedStatuses = {200, 204}});
    case Call::PostRefreshing:
        return CrudApi::post(token, {.path = QStringLiteral("addNote"), .body = note, .refreshCache = true});
    case Call::PostReadingRecord:
        return CrudApi::post(token, {.path = QStringLiteral("addNote"), .body = note, .readsRecord = true});
    case Call::Create:
        return CrudApi::create(token, QStringLiteral("Ticket"), {{"title", "Printer jam"}});
    case Call::Edit:
        return CrudApi::edit(token, QStringLiteral("Ticket"), QStringLiteral("1"), {{"title", "Printer jam"}});
    case Call::CreateFilter:
        return Filter::createFilter(token, SavedFilter{{"name", "Open"}, {"filter_model", "App\\Models\\Ticket"}});
    case Call::DeleteFilter:
        return Filter::deleteFilter(token, QStringLiteral("1"));
    case Call::NewFax:
        return CrudApi::newFax({{"local", "1"}, {"remote", "2"}}, token);
    case Call::NewFaxMessage:
        return CrudApi::newFaxMessage({{"faxgroups_id", "1"}, {"remote", "2"}}, token);
    }
    return CrudApi::post(token, {});
}

// What the screen shows: the write, then its outcome through the shared message.
QCoro::Task<WriteOutcome> writeShown(Call call, QWidget* screen, QString token)
{
    const ui::NoticeOwner owner = ui::NoticeOwner::of(screen);
    QCoro::Task<WriteOutcome> sending = send(call, std::move(token));
    WriteOutcome outcome = co_await std::move(sending);
    ui::showWriteOutcome(owner, outcome, ui::WriteNotice::created(QStringLiteral("Note")));
    co_return outcome;
}

} // namespace

class TestWriteReplies : public QObject {
    Q_OBJECT
    WriteSession session;
    Screen ui;

private slots:
    void init()
    {
        session.open();
        ui.open();
    }
    void cleanup()
    {
        ui.close();
        session.close();
    }

    void replyShapes_data()
    {
        QTest::addColumn<int>("callNumber"); // a Call
        QTest::addColumn<int>("status");     // -1: the connection closes without a reply; -2: no reply in time
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kindNumber"); // a WriteOutcome::Kind
        QTest::addColumn<QString>("said");   // the bar

        const QByteArray object = R"({"status":true,"data":{"id":7}})";
        const QByteArray page = "<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>";
        const QByteArray list = "[1,2]";
        const QString stored = "Created successfully";
        const QString unreached = "❌ Failed to create Note: The server could not be reached. Please try again.";
        using K = WriteOutcome::Kind;
        const std::pair<Call, const char*> statusAnswered[] = {
            {Call::Post, "post"},
            {Call::PostRefreshing, "post refreshing"},
            {Call::CreateFilter, "createFilter"},
            {Call::DeleteFilter, "deleteFilter"},
            {Call::NewFax, "newFax"},
            {Call::NewFaxMessage, "newFaxMsg"},
        };
        for (const auto& answered : statusAnswered) {
            const Call call = answered.first;
            const char* name = answered.second;
            const auto row = [name](const char* shape) { return &QTest::addRow("%s: %s", name, shape); };
            *row("200 JSON object") << int(call) << 200 << object << int(K::Stored) << stored;
            *row("200 JSON list") << int(call) << 200 << list << int(K::Stored) << stored;
            *row("200 JSON true") << int(call) << 200 << QByteArray("true") << int(K::Stored) << stored;
            *row("200 JSON number") << int(call) << 200 << QByteArray("1") << int(K::Stored) << stored;
            *row("200 JSON text") << int(call) << 200 << QByteArray("\"saved\"") << int(K::Stored) << stored;
            *row("200 empty") << int(call) << 200 << QByteArray() << int(K::Stored) << stored;
            *row("200 only white space") << int(call) << 200 << QByteArray(" \r\n") << int(K::Stored) << stored;
            *row("200 HTML page") << int(call) << 200 << page << int(K::NotReached) << unreached;
            *row("200 plain text") << int(call) << 200 << QByteArray("OK") << int(K::NotReached) << unreached;
            *row("204") << int(call) << 204 << QByteArray() << int(K::Refused)
                        << "Failed to create Note: The server refused it (error 204).";
            *row("422 with a message") << int(call) << 422 << QByteArray(R"({"message":"The notes field is required."})") << int(K::Refused)
                                       << "Failed to create Note: The notes field is required.";
            *row("422 with field errors only") << int(call) << 422 << QByteArray(R"({"errors":{"notes":["The notes are too long."]}})")
                                               << int(K::Refused) << "Failed to create Note: The notes are too long.";
            *row("500 JSON") << int(call) << 500 << QByteArray("{}") << int(K::Refused)
                             << "Failed to create Note: The server ran into a problem (error 500). Please try again later.";
            *row("500 HTML page") << int(call) << 500 << page << int(K::Refused)
                                  << "Failed to create Note: The server ran into a problem (error 500). Please try again later.";
            *row("503 HTML page") << int(call) << 503 << QByteArray("<html><body>503 Service Unavailable</body></html>") << int(K::Refused)
                                  << "Failed to create Note: The server is unavailable right now (error 503). Please try again later.";
            *row("connection closed") << int(call) << -1 << QByteArray() << int(K::NotReached) << unreached;
        }
        QTest::newRow("post: time-out") << int(Call::Post) << -2 << QByteArray() << int(K::NotReached)
                                        << "❌ Failed to create Note: The server took too long to answer. Please try again.";
        QTest::newRow("createFilter: 201 JSON object") << int(Call::CreateFilter) << 201 << object << int(K::Stored) << stored;
        QTest::newRow("createFilter: 201 JSON true") << int(Call::CreateFilter) << 201 << QByteArray("true") << int(K::Stored) << stored;
        QTest::newRow("createFilter: 201 HTML page") << int(Call::CreateFilter) << 201 << page << int(K::NotReached) << unreached;
        // A call that takes 204 as stored: its answer, which carries no body, is stored.
        QTest::newRow("post taking 204: 204") << int(Call::PostTaking204) << 204 << QByteArray() << int(K::Stored) << stored;
        QTest::newRow("post taking 204: 200 JSON object") << int(Call::PostTaking204) << 200 << object << int(K::Stored) << stored;
        // Calls that read the record from the reply: nothing but a JSON object (or, for a post, nothing)
        // is their answer.
        for (const Call call : {Call::Create, Call::Edit, Call::PostReadingRecord}) {
            const char* name = call == Call::Create ? "create" : call == Call::Edit ? "edit" : "post reading the record";
            const auto row = [name](const char* shape) { return &QTest::addRow("%s: %s", name, shape); };
            const bool post = call == Call::PostReadingRecord;
            *row("200 JSON object") << int(call) << 200 << object << int(K::Stored) << stored;
            *row("200 HTML page") << int(call) << 200 << page << int(K::NotReached) << unreached;
            *row("200 JSON list") << int(call) << 200 << list << int(K::NotReached) << unreached;
            *row("200 JSON true") << int(call) << 200 << QByteArray("true") << int(K::NotReached) << unreached;
            *row("200 empty") << int(call) << 200 << QByteArray() << int(post ? K::Stored : K::NotReached) << (post ? stored : unreached);
            *row("204") << int(call) << 204 << QByteArray() << int(post ? K::Refused : K::NotReached)
                        << (post ? "Failed to create Note: The server refused it (error 204)." : unreached);
            *row("503 HTML page")
                << int(call) << 503 << page << int(post ? K::Refused : K::NotReached)
                << (post ? "Failed to create Note: The server is unavailable right now (error 503). Please try again later." : unreached);
        }
        QTest::newRow("create: 422 with a message") << int(Call::Create) << 422 << QByteArray(R"({"message":"The title is required."})")
                                                    << int(K::Refused) << "Failed to create Note: The title is required.";
    }
    void replyShapes()
    {
        QFETCH(int, callNumber);
        const Call call = Call(callNumber);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kindNumber);
        QFETCH(QString, said);
        const auto kind = WriteOutcome::Kind(kindNumber);

        // A cached page, so that a refresh would show as requests at the server.
        QCoro::waitFor(HiveService::writeData(listModules, boost::json::array{moduleMap("TicketF0P1")}, session::Work::now()));
        const QString endpoint = endpointOf(call);
        if (status == -1)
            session.server->setOverride(endpoint, {.closeWithoutReply = -1});
        else if (status == -2)
            session.server->setOverride(endpoint, {.never = true});
        else
            session.server->setOverride(endpoint, answer(status, body, body.startsWith('<') ? "text/html" : "application/json"));
        // Only the write that is never answered waits for the time-out.
        const auto timeout = CrudApi::writeTimeout;
        CrudApi::writeTimeout = std::chrono::milliseconds(status == -2 ? 300 : 60'000);

        const WriteOutcome outcome = QCoro::waitFor(writeShown(call, ui.screen, session.token));
        CrudApi::writeTimeout = timeout;

        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.status, std::max(status, 0));
        QCOMPARE(outcome.body, body);
        if (kind == WriteOutcome::Kind::Stored && body.startsWith('{'))
            QCOMPARE(outcome.reply.at("data").at("id").to_number<int>(), 7);
        if (kind == WriteOutcome::Kind::NotReached && status > 0)
            QVERIFY2(outcome.message.startsWith(QStringLiteral("The reply is not")), qPrintable(outcome.message));

        // Where the user sees it: the server's words or a plain sentence, never a page or "{}".
        QCOMPARE(ui.bars.size(), 1);
        QCOMPARE(ui.bars.first(), said);

        // Where the server sees it: the write once, and a refresh of the cached pages only after a stored
        // record of a call that refreshes.
        QCOMPARE(session.server->requestsTo(endpoint).size(), 1);
        const bool refreshes = call == Call::PostRefreshing || call == Call::Edit;
        const bool refreshed =
            !session.server->requestsTo(call == Call::Create ? "api/isModulesUpdated" : "api/checkUpdatesSince").isEmpty();
        QCOMPARE(refreshed, (refreshes || call == Call::Create) && kind == WriteOutcome::Kind::Stored);
    }

    // A refusal of any size is told in a few lines: the server's words from their beginning, line breaks
    // made spaces, cut at the end of a word with "…"; a page or plain text of 2 MB says the status. The bar
    // stays a few lines high in a window of 600.
    void longRefusals_data()
    {
        QTest::addColumn<int>("callNumber"); // a Call
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("said"); // the bar, whole; or its beginning when it ends in "…"

        QByteArray words;
        while (words.size() < 2 * 1024 * 1024)
            words += "The record could not be saved because another user changed it. ";
        QByteArray page = "<!DOCTYPE html><html><body>";
        while (page.size() < 2 * 1024 * 1024)
            page += "<div><p>Something went <b>wrong</b>.</p></div>";
        page += "</body></html>";
        const QString prefix = "Failed to create Note: ";
        const QString beginning = prefix + "The record could not be saved because another user changed it. The record";
        const QString problem = prefix + "The server ran into a problem (error 500). Please try again later.";
        for (const Call call : {Call::Post, Call::Create}) {
            const char* name = call == Call::Post ? "post" : "create";
            const auto row = [name](const char* shape) { return &QTest::addRow("%s: %s", name, shape); };
            *row("422 message of 5,000 characters") << int(call) << 422 << "{\"message\":\"" + words.left(5000) + "\"}" << beginning;
            *row("422 message of 2 MB") << int(call) << 422 << "{\"message\":\"" + words + "\"}" << beginning;
            *row("422 field error of 2 MB") << int(call) << 422 << "{\"errors\":{\"notes\":[\"" + words + "\"]}}" << beginning;
            *row("422 message over lines") << int(call) << 422
                                           << QByteArray(
                                                  R"({"message":"The notes are too long.\n\n  Keep them under 1,000 characters.\r\n"})")
                                           << prefix + "The notes are too long. Keep them under 1,000 characters.";
            *row("422 message of 2 MB in markup") << int(call) << 422 << "{\"message\":\"" + page + "\"}"
                                                  << prefix + "The server did not accept the values sent (error 422).";
            *row("500 JSON of 2 MB without a message") << int(call) << 500 << "{\"trace\":\"" + words + "\"}" << problem;
            // A "message" that is not text is read as field errors are, else the status says it.
            *row("422 message as an object") << int(call) << 422 << QByteArray(R"({"message":{"note":"The record is closed."}})")
                                             << prefix + "The record is closed.";
            *row("422 message as a list") << int(call) << 422 << QByteArray(R"({"message":["one","two"]})") << prefix + "one";
            *row("422 message as a nested object") << int(call) << 422 << QByteArray(R"({"message":{"text":{"deeper":1}}})")
                                                   << prefix + "The server did not accept the values sent (error 422).";
            *row("422 message as a number") << int(call) << 422 << QByteArray(R"({"message":42})")
                                            << prefix + "The server did not accept the values sent (error 422).";
        }
        // A call judged by its status reads any reply; the generic create takes only JSON as the server's.
        QTest::newRow("post: 500 HTML page of 2 MB") << int(Call::Post) << 500 << page << problem;
        QTest::newRow("post: 503 plain text of 2 MB")
            << int(Call::Post) << 503 << words << prefix + "The server is unavailable right now (error 503). Please try again later.";
    }
    void longRefusals()
    {
        QFETCH(int, callNumber);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, said);
        ui.root->resize(600, 600);
        QList<int> heights;
        QObject::connect(ui.root->messageBar(), &ui::MessageBar::barShown, ui.root.get(),
                         [this, &heights] { heights << ui.root->messageBar()->height(); });
        session.server->setOverride(endpointOf(Call(callNumber)),
                                    answer(status, body, body.startsWith('<') ? "text/html" : "application/json"));

        const WriteOutcome outcome = QCoro::waitFor(writeShown(Call(callNumber), ui.screen, session.token));
        QCOMPARE(outcome.kind, WriteOutcome::Kind::Refused);
        QVERIFY(outcome.sentence().size() <= WriteOutcome::sentenceLimit);
        QCOMPARE(ui.bars.size(), 1);
        const QString bar = ui.bars.first();
        if (bar.endsWith(QChar(0x2026))) {
            QVERIFY2(bar.startsWith(said), qPrintable(bar));
            QVERIFY(!bar.contains(QLatin1Char('\n')));
            QVERIFY(bar.size() <= said.size() + WriteOutcome::sentenceLimit);
            // Cut after a whole word.
            const QStringList words = QStringLiteral("The record could not be saved because another user changed it.").split(u' ');
            QVERIFY2(words.contains(bar.chopped(1).section(u' ', -1)), qPrintable(bar));
        } else {
            QCOMPARE(bar, said);
        }
        QCOMPARE(heights.size(), 1);
        QVERIFY2(heights.first() <= 150, qPrintable(QString::number(heights.first())));
    }
};

QUENRIDGE_TEST_MAIN(TestWriteReplies)
#include "tst_write_replies.moc"
