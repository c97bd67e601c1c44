// Every write call over the shapes a reply can take on a status the call stores on: only the call's own
// answer (a JSON object, or no body where the status alone answers) is a stored save; a proxy's or captive
// portal's page, or a JSON list, is not, whatever its status. Checked at the outcome, at the message a
// screen shows of it, and at the server, which saw the write once and was not asked to refresh anything
// after a reply that is not its own.

#include "test_main.h"
#include "Api/crud_api.h"
#include "modules/filters/cubit/filter.h"
#include "tst_write_fixture.h"
#include "tst_write_screen.h"
#include "ui/outcome_messages.h"

using namespace writetest;

namespace {

enum class Call { Post, PostTaking204, PostRefreshing, Create, Edit, CreateFilter, DeleteFilter, NewFax, NewFaxMessage };

QString endpointOf(Call call)
{
    switch (call) {
    case Call::Post:
    case Call::PostTaking204:
    case Call::PostRefreshing:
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
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kindNumber"); // a WriteOutcome::Kind

        const QByteArray object = R"({"status":true,"data":{"id":7}})";
        const QByteArray page = "<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>";
        const QByteArray list = "[1,2]";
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
            *row("200 JSON object") << int(call) << 200 << object << int(K::Stored);
            *row("200 HTML page") << int(call) << 200 << page << int(K::NotReached);
            *row("200 plain text") << int(call) << 200 << QByteArray("OK") << int(K::NotReached);
            *row("200 JSON list") << int(call) << 200 << list << int(K::NotReached);
            *row("200 JSON true") << int(call) << 200 << QByteArray("true") << int(K::NotReached);
            *row("200 empty") << int(call) << 200 << QByteArray() << int(K::Stored);
            *row("200 only white space") << int(call) << 200 << QByteArray(" \r\n") << int(K::Stored);
            *row("204") << int(call) << 204 << QByteArray() << int(K::Refused);
            *row("500 HTML page") << int(call) << 500 << page << int(K::Refused);
        }
        QTest::newRow("createFilter: 201 JSON object") << int(Call::CreateFilter) << 201 << object << int(K::Stored);
        QTest::newRow("createFilter: 201 HTML page") << int(Call::CreateFilter) << 201 << page << int(K::NotReached);
        // A call that takes 204 as stored: its answer, which carries no body, is stored.
        QTest::newRow("post taking 204: 204") << int(Call::PostTaking204) << 204 << QByteArray() << int(K::Stored);
        QTest::newRow("post taking 204: 200 JSON object") << int(Call::PostTaking204) << 200 << object << int(K::Stored);
        // The generic create and edit answer with the record: nothing but a JSON object is stored.
        for (const Call call : {Call::Create, Call::Edit}) {
            const char* name = call == Call::Create ? "create" : "edit";
            const auto row = [name](const char* shape) { return &QTest::addRow("%s: %s", name, shape); };
            *row("200 JSON object") << int(call) << 200 << object << int(K::Stored);
            *row("200 HTML page") << int(call) << 200 << page << int(K::NotReached);
            *row("200 JSON list") << int(call) << 200 << list << int(K::NotReached);
            *row("200 empty") << int(call) << 200 << QByteArray() << int(K::NotReached);
            *row("204") << int(call) << 204 << QByteArray() << int(K::NotReached);
        }
    }
    void replyShapes()
    {
        QFETCH(int, callNumber);
        const Call call = Call(callNumber);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kindNumber);
        const auto kind = WriteOutcome::Kind(kindNumber);

        // A cached page, so that a refresh would show as requests at the server.
        QCoro::waitFor(HiveService::writeData(listModules, boost::json::array{moduleMap("TicketF0P1")}, session::Work::now()));
        const QString endpoint = endpointOf(call);
        session.server->setOverride(endpoint, answer(status, body, body.startsWith('<') ? "text/html" : "application/json"));

        const WriteOutcome outcome = QCoro::waitFor(writeShown(call, ui.screen, session.token));

        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.body, body);
        if (kind == WriteOutcome::Kind::Stored && body.startsWith('{'))
            QCOMPARE(outcome.reply.at("data").at("id").to_number<int>(), 7);
        if (kind == WriteOutcome::Kind::NotReached)
            QVERIFY2(outcome.message.startsWith(QStringLiteral("The reply is not")), qPrintable(outcome.message));

        // Where the user sees it.
        QCOMPARE(ui.bars.size(), 1);
        if (kind == WriteOutcome::Kind::Stored)
            QCOMPARE(ui.bars.first(), QStringLiteral("Created successfully"));
        else
            QVERIFY2(ui.bars.first().contains(QStringLiteral("Failed to create Note")), qPrintable(ui.bars.first()));

        // Where the server sees it: the write once, and a refresh of the cached pages only after a stored
        // record of a call that refreshes.
        QCOMPARE(session.server->requestsTo(endpoint).size(), 1);
        const bool refreshes = call == Call::PostRefreshing || call == Call::Edit;
        const bool refreshed =
            !session.server->requestsTo(call == Call::Create ? "api/isModulesUpdated" : "api/checkUpdatesSince").isEmpty();
        QCOMPARE(refreshed, (refreshes || call == Call::Create) && kind == WriteOutcome::Kind::Stored);
    }
};

QUENRIDGE_TEST_MAIN(TestWriteReplies)
#include "tst_write_replies.moc"
