// The generic create and edit calls against the devserver: every outcome, the request they send and
// the refresh of the cached pages after a stored record.

#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "tst_write_fixture.h"
#include "tst_write_screen.h"

using namespace writetest;

namespace {

QCoro::Task<std::optional<QString>> call(bool creating, QWidget* screen, const QString& token, const QString& model,
                                         RecordMap record)
{
    return creating ? CrudApi::create(screen, token, model, std::move(record))
                    : CrudApi::edit(screen, token, model, QStringLiteral("1"), std::move(record));
}

QString endpointOf(bool creating)
{
    return creating ? QStringLiteral("api/create") : QStringLiteral("api/edit");
}

} // namespace

class TestWriteCrud : public QObject {
    Q_OBJECT
    Session session;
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

    void outcomes_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<int>("status");      // 0: the devserver's own answer; -1: no connection
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("givesBody");
        QTest::addColumn<QString>("bar");     // the message bar's text, or its start
        QTest::addColumn<QString>("logLine"); // the start of the log line; empty: no line

        const QByteArray limited = R"({"message":"Too Many Attempts."})";
        const QByteArray refused = R"({"message":"The title field is required.","errors":{"title":["required"]}})";
        for (bool creating : {true, false}) {
            const QString verb = creating ? "create" : "update";
            const QString gerund = creating ? "creating" : "updating";
            const QString done = creating ? "Created successfully" : "Updated successfully";
            const auto row = [&](const char* name) { return &QTest::addRow("%s %s", qPrintable(verb), name); };
            *row("stored") << creating << 0 << QByteArray() << true << done << QString();
            *row("201") << creating << 201 << QByteArray(R"({"data":{"id":9}})") << true << done << QString();
            *row("429") << creating << 429 << QByteArray(R"({"message":"slow down"})") << false << rateLimitText << QString();
            *row("200 with the limit message") << creating << 200 << limited << false << rateLimitText << QString();
            *row("429 with a list") << creating << 429 << QByteArray("[]") << false << rateLimitText << QString();
            *row("other status") << creating << 422 << refused << true
                                 << "Failed to " + verb + " Ticket: {message: The title field is required., errors: {title: [required]}}"
                                 << "❌ Failed to " + verb + " Ticket: {message: The title field is required.";
            *row("429 not JSON") << creating << 429 << QByteArray("slow down") << false
                                 << "❌ Failed to " + verb + " Ticket: " << "❗ Error " + gerund + " Ticket: ";
            *row("500 HTML page") << creating << 500 << QByteArray("<html>Server Error</html>") << false
                                  << "❌ Failed to " + verb + " Ticket: " << "❗ Error " + gerund + " Ticket: ";
            *row("200 with a list") << creating << 200 << QByteArray("[1,2]") << false
                                    << "❌ Failed to " + verb + " Ticket: " << "❗ Error " + gerund + " Ticket: ";
            *row("no connection") << creating << -1 << QByteArray() << false
                                  << "❌ Failed to " + verb + " Ticket: " << "❗ Error " + gerund + " Ticket: ";
        }
    }
    void outcomes()
    {
        QFETCH(bool, creating);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, givesBody);
        QFETCH(QString, bar);
        QFETCH(QString, logLine);

        // A cached page, so that a refresh would show as requests.
        QCoro::waitFor(HiveService::writeData(listModules, boost::json::array{moduleMap("TicketF0P1")}));
        if (status > 0)
            session.server->setOverride(endpointOf(creating), answer(status, body, body.startsWith('<') ? "text/html" : "application/json"));
        if (status < 0)
            session.setLink(testsupport::refusedBaseUrl());

        const auto result = QCoro::waitFor(call(creating, ui.screen, session.token, "Ticket", {{"title", "Printer jam"}}));

        QCOMPARE(result.has_value(), givesBody);
        if (givesBody && status > 0)
            QCOMPARE(*result, QString::fromUtf8(body));
        if (givesBody && status == 0)
            QCOMPARE(parse(result->toStdString()).at("data").at("title").as_string(), "Printer jam");
        QCOMPARE(ui.bars.size(), 1);
        QVERIFY2(ui.bars.first().startsWith(bar), qPrintable(ui.bars.first()));

        const bool stored = bar.endsWith("successfully");
        const bool refreshed = !session.server->requestsTo(creating ? "api/isModulesUpdated" : "api/checkUpdatesSince").isEmpty();
        QCOMPARE(refreshed, stored);

        const QString log = Session::logText();
        if (logLine.isEmpty())
            QVERIFY2(!log.contains(" Ticket: "), qPrintable(log));
        else
            QVERIFY2(log.contains(": " + logLine), qPrintable(log));
    }

    void sendsTheRecordUnchanged()
    {
        const RecordMap record{{"title", "Lift & shift"}, {"customer_id", 2}, {"tags", boost::json::array{"a", "b"}}};
        QCoro::waitFor(CrudApi::create(ui.screen, session.token, "Ticket", record));
        QCoro::waitFor(CrudApi::edit(ui.screen, session.token, "Ticket", "1", record));

        for (const QString& path : {QStringLiteral("api/create"), QStringLiteral("api/edit")}) {
            const auto sent = session.server->requestsTo(path);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].method, QByteArray("POST"));
            QCOMPARE(sent[0].header("Authorization"), "Bearer " + session.token.toUtf8());
            QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
            QCOMPARE(sent[0].body, json::toBytes(record));
        }
    }

    // Model names and ids go into the query as given, whatever characters they hold.
    void encodesModelAndId()
    {
        session.server->setOverride("api/edit", answer(200, "{}"));
        QCoro::waitFor(CrudApi::edit(ui.screen, session.token, "Fax Group&x=1", "7+1/2#", {}));
        const auto sent = session.server->requestsTo("api/edit");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.queryItemValue("model", QUrl::FullyDecoded), QString("Fax Group&x=1"));
        QCOMPARE(sent[0].query.queryItemValue("id", QUrl::FullyDecoded), QString("7+1/2#"));
        QVERIFY(!sent[0].query.hasQueryItem("x"));
    }

    // The tenant address is read at each call, so a new sign-in is used at once.
    void readsTheLinkAtEachCall()
    {
        auto other = testsupport::startDevServer();
        QCoro::waitFor(CrudApi::create(ui.screen, session.token, "Ticket", {{"title", "first"}}));
        session.setLink(other->baseUrl());
        QCoro::waitFor(CrudApi::create(ui.screen, session.token, "Ticket", {{"title", "second"}}));
        QCOMPARE(session.server->requestsTo("api/create").size(), 1);
        QCOMPARE(other->requestsTo("api/create").size(), 1);
    }

    // After a stored record the cached list page shows it: a create through "isModulesUpdated", an
    // edit through the change log.
    void refreshesTheCachedPages()
    {
        const RecordMap query = ListQuery::list("Ticket", 1).toMap();
        QCOMPARE(QCoro::waitFor(CrudApi::getData("TicketF0P1", query, session.token)).statusCode, 200);

        const auto created = QCoro::waitFor(CrudApi::create(ui.screen, session.token, "Ticket", {{"title", "Fresh ticket"}}));
        QVERIFY(created);
        const auto id = parse(created->toStdString()).at("data").at("id");
        QCOMPARE(session.server->requestsTo("api/isModulesUpdated").size(), 1);
        QCOMPARE(session.server->requestsTo("api/getModulesData").size(), 1);
        auto rows = QCoro::waitFor(CrudApi::getData("TicketF0P1", query, session.token)).data;
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.at("id") == id; }));

        const auto checks = session.server->requestsTo("api/checkUpdatesSince").size();
        QVERIFY(QCoro::waitFor(CrudApi::edit(ui.screen, session.token, "Ticket", "1", {{"title", "Printer fixed"}})));
        QCOMPARE(session.server->requestsTo("api/checkUpdatesSince").size(), checks + 1);
        rows = QCoro::waitFor(CrudApi::getData("TicketF0P1", query, session.token)).data;
        const auto first = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return json::textOf(row.at("id")) == "1"; });
        QVERIFY(first != rows.end());
        QCOMPARE(first->at("title").as_string(), "Printer fixed");
        QCOMPARE(ui.bars, QStringList({"Created successfully", "Updated successfully"}));
    }

    // A change log the refresh cannot use does not turn a stored edit into a reported failure.
    void failedRefreshStillReportsTheEdit()
    {
        QCoro::waitFor(HiveService::writeData(listModules, boost::json::array{moduleMap("TicketF0P1")}));
        session.server->setOverride("api/checkUpdatesSince", answer(200, R"({"has_changes":"yes","events":[]})"));
        const auto result = QCoro::waitFor(CrudApi::edit(ui.screen, session.token, "Ticket", "1", {{"title", "y"}}));
        QVERIFY(result);
        QCOMPARE(parse(result->toStdString()).at("data").at("title").as_string(), "y");
        QCOMPARE(ui.bars, QStringList({"Updated successfully"}));
        QVERIFY(Session::logText().contains("Cache refresh after updating Ticket failed: "));
    }

    void noRegistryNoRefresh()
    {
        QVERIFY(QCoro::waitFor(CrudApi::create(ui.screen, session.token, "Ticket", {{"title", "x"}})));
        QVERIFY(QCoro::waitFor(CrudApi::edit(ui.screen, session.token, "Ticket", "1", {{"title", "y"}})));
        QCOMPARE(session.server->requests().size(), 2);
        QCOMPARE(ui.bars, QStringList({"Created successfully", "Updated successfully"}));
    }

    // A screen closed while the request runs: the result still arrives and the message goes to the
    // application's window.
    void screenClosedBeforeTheReply()
    {
        session.server->setOverride("api/create", {.status = 200, .body = R"({"data":{}})", .delay = std::chrono::milliseconds(50)});
        auto* form = new QWidget(ui.screen);
        auto task = CrudApi::create(form, session.token, "Ticket", {});
        delete form;
        QVERIFY(QCoro::waitFor(std::move(task)));
        QCOMPARE(ui.bars, QStringList({"Created successfully"}));
    }
};

QTEST_MAIN(TestWriteCrud)
#include "tst_write_crud.moc"
