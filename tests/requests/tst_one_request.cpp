// One action, one request: a request whose connection closes before the reply is reported as not
// reached and never sent again by itself; a read without a body is repeated once.
#include "test_main.h"
#include "../Api/tst_write_screen.h"

#include "Api/crud_api.h"
#include "ui/outcome_messages.h"
#include "core/http.h"
#include "core/json.h"
#include "scratch_stores.h"

#include <QFile>
#include <QTest>

using net::HttpResponse;
using Outcome = HttpResponse::Outcome;

class TestOneRequest : public QObject {
    Q_OBJECT
    testsupport::SignedInSession session;
    writetest::Screen ui;

    int sentTo(const QString& path) const { return int(session.server->requestsTo(path).size()); }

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

    // The server reads the request and closes the connection without a reply.
    void anActionIsSentOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("body"); // "json", "form", "multipart" or "" for none
        QTest::newRow("POST with JSON") << QByteArray("POST") << "json";
        QTest::newRow("POST with a form") << QByteArray("POST") << "form";
        QTest::newRow("POST without a body") << QByteArray("POST") << "";
        QTest::newRow("upload") << QByteArray("POST") << "multipart";
        QTest::newRow("DELETE") << QByteArray("DELETE") << "";
        QTest::newRow("GET with a body") << QByteArray("GET") << "json";
    }
    void anActionIsSentOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, body);
        session.server->setOverride("api/act", {.closeWithoutReply = -1});
        net::HttpRequest request(method, net::endpoint(session.server->apiUrl(), "act"));
        if (body == "json") {
            request.jsonBody(boost::json::object{{"title", "Once"}});
        } else if (body == "form") {
            request.formBody({{"username", "admin"}, {"password", "admin123"}});
        } else if (body == "multipart") {
            QFile file(session.filePath("memo.pdf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 memo");
            file.close();
            request.field("model", "Ticket").file({"file", file.fileName()});
        }
        const HttpResponse response = QCoro::waitFor(net::send(request));
        QCOMPARE(response.outcome, Outcome::NoConnection);
        QVERIFY2(response.errorText.startsWith("Not reached"), qPrintable(response.errorText));
        QTest::qWait(200); // a request sent again would have arrived by now
        QCOMPARE(sentTo("api/act"), 1);
    }

    // A read is sent once more after a lost connection, and no more than once.
    void aReadIsRepeatedOnce_data()
    {
        QTest::addColumn<int>("closes"); // connections the server closes before it answers
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered at the second try") << 1 << true;
        QTest::newRow("never answered") << -1 << false;
    }
    void aReadIsRepeatedOnce()
    {
        QFETCH(int, closes);
        QFETCH(bool, answered);
        session.server->setOverride("api/read", {.body = R"({"ok":true})", .closeWithoutReply = closes});
        net::HttpRequest request("GET", net::endpoint(session.server->apiUrl(), "read"));
        request.withTimeout(std::chrono::seconds(5));
        const HttpResponse response = QCoro::waitFor(net::send(request));
        QCOMPARE(response.isStatus(200), answered);
        if (answered)
            QCOMPARE(response.body, QByteArray(R"({"ok":true})"));
        else
            QCOMPARE(response.outcome, Outcome::NoConnection);
        QTest::qWait(200);
        QCOMPARE(sentTo("api/read"), 2);
    }

    // A create whose connection closes before the reply stores nothing twice: one request, reported as
    // not reached.
    void aCreateThatIsNotReached()
    {
        session.server->setOverride("api/create", {.closeWithoutReply = -1});
        const WriteOutcome created = QCoro::waitFor(CrudApi::create(session.token, "Ticket", {{"title", "Once"}}));
        QVERIFY(created.notReached());
        ui::showWriteOutcome(ui.screen.data(), created, ui::WriteNotice::created(QStringLiteral("Ticket")));
        QTRY_COMPARE(ui.bars.size(), 1);
        QCOMPARE(ui.bars.first(), QStringLiteral("❌ Failed to create Ticket: The server could not be reached. Please try again."));
        QTest::qWait(200);
        QCOMPARE(sentTo("api/create"), 1);
        QCOMPARE(sentTo("api/isModulesUpdated"), 0);
    }
};

QUENRIDGE_TEST_MAIN(TestOneRequest)
#include "tst_one_request.moc"
