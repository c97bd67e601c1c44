// The saved-filter calls against the devserver.

#include "test_main.h"
#include "modules/filters/cubit/filter.h"
#include "tst_write_fixture.h"

using namespace writetest;

namespace {

// Checks the saved-filter calls of Filter: storing, listing, activating, resetting and deleting.
// ticketFilter builds the record the tests store, and namesOf reduces a list of filters to names
// in the order received. roundTrip follows one filter through its life on the devserver, requests
// pins down what each call sends, and the remaining tests force replies to see how reads and
// creates report failure.
SavedFilter ticketFilter(const QString& name)
{
    return {{"name", name.toStdString()},
            {"filter_model", "App\\Models\\Ticket"},
            {"user_id", 1},
            {"filter",
             {{"period", nullptr},
              {"search", boost::json::array{{{"type", "like"}, {"value", "printer"}, {"attribute", "title"}}}},
              {"filters", boost::json::array{{{"value", boost::json::array{"Open"}}, {"attribute", "status"}}}},
              {"sorting", boost::json::array{{{"attribute", "created_at"}, {"direction", "desc"}}}}}}};
}

// Keeps the order of the list, so the comparisons also check the order in which the server returns
// the filters. A filter without a name makes at throw.
QStringList namesOf(const boost::json::array& filters)
{
    QStringList names;
    for (const auto& filter : filters)
        names << json::textOf(filter.at("name"));
    return names;
}

} // namespace

class TestFilterCalls : public QObject {
    Q_OBJECT
    WriteSession session;

private slots:
    void init() { session.open(); }
    void cleanup() { session.close(); }

    // Save, list, activate, reset and delete, as the list screens and editors use them.
    void roundTrip()
    {
        const QString& token = session.token;
        QVERIFY(QCoro::waitFor(Filter::createFilter(token, ticketFilter("Open printers"))).stored());
        QVERIFY(QCoro::waitFor(Filter::createFilter(token, ticketFilter("Everything"))).stored());
        const auto filters = QCoro::waitFor(Filter::getFilter(token, "Ticket"));
        QCOMPARE(namesOf(filters), QStringList({"Open printers", "Everything"}));
        // Another model's list holds only its own (seeded) filters.
        QCOMPARE(namesOf(QCoro::waitFor(Filter::getFilter(token, "Task"))), QStringList({"Projects", "Pending, by title"}));
        // Storing a filter does not activate it.
        QVERIFY(QCoro::waitFor(Filter::getActiveFilter(token, "Ticket")).empty());

        // The calls take the id as text, so the stored value is converted once and reused.
        const QString id = json::textOf(filters.at(0).at("id"));
        QCoro::waitFor(Filter::setActiveFilter(token, "Ticket", id));
        const SavedFilter active = QCoro::waitFor(Filter::getActiveFilter(token, "Ticket"));
        QCOMPARE(json::textOf(active.at("id")), id);
        // Compared as text, so it does not matter whether the server sends the number 1 or the
        // string "1".
        QCOMPARE(json::textOf(active.at("active")), QString("1"));
        // Only the "filter" part is compared, so the empty name has no effect.
        QCOMPARE(active.at("filter"), ticketFilter("").at("filter"));

        // Reset takes the full model name that filterModel builds, where the other calls take the
        // short one. It only deactivates: the filter still has to be deleted below.
        QCoro::waitFor(Filter::resetAllFilter(Filter::filterModel("Ticket")));
        QVERIFY(QCoro::waitFor(Filter::getActiveFilter(token, "Ticket")).empty());

        QCoro::waitFor(Filter::deleteFilter(token, id));
        QCOMPARE(namesOf(QCoro::waitFor(Filter::getFilter(token, "Ticket"))), QStringList({"Everything"}));
    }

    void requests()
    {
        const QString& token = session.token;
        // The results are dropped, as only the requests matter here. The calls run one after
        // another, so sent[0] to sent[4] follow this order.
        QCoro::waitFor(Filter::getFilter(token, "Leads"));
        QCoro::waitFor(Filter::createFilter(token, ticketFilter("Mine")));
        QCoro::waitFor(Filter::setActiveFilter(token, "Leads", "12"));
        QCoro::waitFor(Filter::resetAllFilter(Filter::filterModel("Chatgroup")));
        QCoro::waitFor(Filter::deleteFilter(token, "12"));

        const auto& sent = session.server->requests();
        QCOMPARE(sent.size(), 5);
        for (const auto& request : sent) {
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        }
        QCOMPARE(sent[0].path, QString("api/getFilter"));
        QCOMPARE(sent[0].json(), parse(R"({"filter_model":"App\\Models\\Leads"})"));

        // The body starts with the model and then holds the filter's entries in order.
        QCOMPARE(sent[1].path, QString("api/create"));
        QVERIFY(sent[1].query.isEmpty());
        // Boost.JSON objects keep insertion order and the body is compared byte by byte, so
        // "model" has to go in first.
        boost::json::object expected{{"model", "Filter"}};
        for (const auto& entry : ticketFilter("Mine"))
            expected[entry.key()] = entry.value();
        QCOMPARE(sent[1].body, json::toBytes(expected));

        QCOMPARE(sent[2].method, QByteArray("GET"));
        QCOMPARE(sent[2].query.queryItemValue("filter_model"), QString("Leads"));
        QCOMPARE(sent[2].query.queryItemValue("filter_id"), QString("12"));

        QCOMPARE(sent[3].method, QByteArray("GET"));
        // Read in encoded form to show that each backslash travels as %5C.
        QCOMPARE(sent[3].query.query(QUrl::FullyEncoded), QString("filter_model=App%5CModels%5CChatgroup"));

        QCOMPARE(sent[4].method, QByteArray("POST"));
        QCOMPARE(sent[4].path, QString("api/deleteFilter"));
        // Deleting is a POST with its parameters in the query and an empty body.
        QCOMPARE(sent[4].query.queryItemValue("model"), QString("Filter"));
        QCOMPARE(sent[4].query.queryItemValue("id"), QString("12"));
        QVERIFY(sent[4].body.isEmpty());
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status"); // -1: no connection
        QTest::addColumn<QByteArray>("body");
        // The bodies with status 200 have the wrong shape for their call: null or a list where one
        // filter is expected, an object or no JSON where a list is.
        QTest::newRow("active: data null") << "api/getActiveFilterV2" << 200 << QByteArray(R"({"data":null})");
        QTest::newRow("active: data a list") << "api/getActiveFilterV2" << 200 << QByteArray(R"({"data":[{"id":1}]})");
        // This row and the 401 row carry a body of the right shape, so the empty result has to
        // come from the status.
        QTest::newRow("active: 500") << "api/getActiveFilterV2" << 500 << QByteArray(R"({"data":{"id":1}})");
        QTest::newRow("list: data an object") << "api/getFilter" << 200 << QByteArray(R"({"data":{"id":1}})");
        QTest::newRow("list: not JSON") << "api/getFilter" << 200 << QByteArray("<html>");
        QTest::newRow("list: 401") << "api/getFilter" << 401 << QByteArray(R"({"data":[{"id":1}]})");
        QTest::newRow("list: no connection") << "api/getFilter" << -1 << QByteArray();
    }
    void readFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        replyWith(session, path, status, body);
        // "api/getActiveFilterV2" does not end with "getFilter", so the path alone chooses the
        // call. Either call answers a failure with an empty result and no exception.
        if (path.endsWith("getFilter"))
            QVERIFY(QCoro::waitFor(Filter::getFilter(session.token, "Ticket")).empty());
        else
            QVERIFY(QCoro::waitFor(Filter::getActiveFilter(session.token, "Ticket")).empty());
    }

    // The editors learn whether the filter was stored.
    void createReportsAcceptance_data()
    {
        QTest::addColumn<int>("status"); // -1: no connection
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("422") << 422 << false;
        QTest::newRow("429") << 429 << false;
        QTest::newRow("no connection") << -1 << false;
    }
    void createReportsAcceptance()
    {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        replyWith(session, "api/create", status, R"({"message":"x"})");
        const WriteOutcome outcome = QCoro::waitFor(Filter::createFilter(session.token, ticketFilter("Mine")));
        QCOMPARE(outcome.stored(), accepted);
        // Only a missing connection counts as not reached; 422 and 429 are replies from the
        // server.
        QCOMPARE(outcome.notReached(), status < 0);
        // Status 429 is told apart from other refusals, so that a caller can treat it differently.
        QCOMPARE(outcome.rateLimited, status == 429);
        if (status == 422)
            QCOMPARE(outcome.message, QString("x"));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestFilterCalls)
#include "tst_filter_calls.moc"
