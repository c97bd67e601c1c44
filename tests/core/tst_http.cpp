/*
 * Runs the HTTP client against a local development server and checks both sides of the exchange:
 * the outcome and status the client reports, and the requests the server recorded. The server is
 * started before each test and dropped after it, so routes, overrides and recorded requests do not
 * carry over. Sending is a coroutine, and QCoro::waitFor keeps the event loop running until it
 * finishes.
 */
#include "test_main.h"
#include "core/http.h"

#include "test_support.h"

#include <QTest>

#include <qcoro/qcorotask.h>

using net::HttpResponse;
using Outcome = HttpResponse::Outcome;
// Lets the enum be stored in a QVariant, which test data columns rely on. It has to stand at
// global scope, before the first use of the type in a column.
Q_DECLARE_METATYPE(HttpResponse::Outcome)

class TestHttp : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::Server> server;

private slots:
    // Qt Test runs this before each test function and each data row, so every row gets its own
    // server.
    void init()
    {
        server = testsupport::startDevServer();
        server->route("GET", "api/ping", [](const devserver::Request&) {
            return devserver::Response::json(200, boost::json::object{{"pong", true}});
        });
    }
    void cleanup() { server.reset(); }

    void classifiesOutcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::newRow("200") << "api/ping" << false << Outcome::Status << 200;
        // An error status is still Outcome::Status, because the server did answer. The other
        // outcomes carry status 0, as no response arrived.
        QTest::newRow("404") << "api/nothing-here" << false << Outcome::Status << 404;
        QTest::newRow("time-out") << "api/slow" << false << Outcome::Timeout << 0;
        QTest::newRow("refused") << "api/ping" << true << Outcome::NoConnection << 0;
    }
    void classifiesOutcomes()
    {
        QFETCH(QString, path);
        QFETCH(bool, refused);
        QFETCH(Outcome, outcome);
        QFETCH(int, status);
        // The server never answers this path, so only the time limit below can end the request. It
        // is set for every row but matters only to the time-out row.
        server->setOverride("api/slow", {.never = true});

        const QString base = refused ? testsupport::refusedBaseUrl() : server->baseUrl();
        net::HttpRequest request("GET", net::endpoint(base, path));
        // Applies to all rows, so the 200 and 404 answers must arrive within 200 ms as well.
        request.withTimeout(std::chrono::milliseconds(200));
        const HttpResponse response = QCoro::waitFor(net::send(request));
        QCOMPARE(response.outcome, outcome);
        QCOMPARE(response.status, status);
        if (status == 200)
            QCOMPARE(response.json()->as_object().at("pong").as_bool(), true);
    }

    void sendsHeadersAndBodies()
    {
        net::HttpRequest json("POST", net::endpoint(server->apiUrl(), "echo", QUrlQuery{{"model", "Ticket"}}));
        json.bearer("abc").jsonBody(boost::json::object{{"b", 1}, {"a", 2}});
        // The response is dropped; the checks below read what the server recorded. Waiting here
        // before the second send fixes the order of the two recorded requests.
        QCoro::waitFor(net::send(json));

        net::HttpRequest form("POST", net::endpoint(server->apiUrl(), "form"));
        // The password contains both form separators. Sent unescaped, "p&q=1" would arrive as a
        // password of "p" and a second field "q".
        form.formBody({{"username", "a b"}, {"password", "p&q=1"}});
        QCoro::waitFor(net::send(form));

        const auto& sent = server->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer abc"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        // The body keeps insertion order, "b" before "a", and has no added spaces.
        QCOMPARE(sent[0].body, QByteArray(R"({"b":1,"a":2})"));
        QCOMPARE(sent[0].query.queryItemValue("model"), QString("Ticket"));
        QCOMPARE(sent[1].form().queryItemValue("username", QUrl::FullyDecoded), QString("a b"));
        QCOMPARE(sent[1].form().queryItemValue("password", QUrl::FullyDecoded), QString("p&q=1"));
    }

    void missingUploadFileSendsNothing()
    {
        net::HttpRequest upload("POST", net::endpoint(server->apiUrl(), "upload"));
        // A file that cannot be opened ends the request on the client side. It is reported as
        // OtherError, not as NoConnection, and the server must not see a partial upload.
        upload.field("model", "Ticket").file({"file", "/nonexistent/photo.jpg"});
        const HttpResponse response = QCoro::waitFor(net::send(upload));
        QCOMPARE(response.outcome, Outcome::OtherError);
        QVERIFY(server->requests().isEmpty());
    }

    void delayedAnswerArrives()
    {
        // The override alone supplies this answer, as init() adds no route for the path. The key
        // "api/late" and "late" under apiUrl() name the same place.
        server->setOverride("api/late", {.status = 201, .body = "{}", .delay = std::chrono::milliseconds(50)});
        const HttpResponse response = QCoro::waitFor(net::send({"GET", net::endpoint(server->apiUrl(), "late")}));
        QVERIFY(response.isStatus(201));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
