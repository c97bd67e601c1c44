// The ticket lookups against the devserver: reply order, name maps, refusals, time-outs, bad bodies, the
// edit form's team replies and type keys.
#include "test_main.h"
#include "Api/request_support.h"
#include "core/json.h"
#include "modules/ticket/ticket_lookups.h"

#include "world.h"

#include <devserver.h>

#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;
// QTest stores column values by their meta type, so replies_data() and QFETCH can't carry a Member
// without this.
Q_DECLARE_METATYPE(TicketLookups::Member)

class TestTicketLookups : public QObject {
    Q_OBJECT

    testsupport::World* world = nullptr;

    // Comparing the serialized text checks ids, names and order at once, and also the JSON type:
    // an id of 4 and an id of "4" differ.
    static QString items(const boost::json::array& list) { return QString::fromStdString(json::serialize(list)); }

private slots:
    void initTestCase()
    {
        // One World serves all the tests here, so an override set by one would still answer in the
        // next; the tests that set one clear it at their end.
        world = new testsupport::World;
        QVERIFY(world->ready());
    }
    void cleanupTestCase() { delete world; }
    // Runs before every test and every data row. The timeout is static, so the 50 ms set by
    // timeoutFails() would otherwise carry over to later loads.
    void init() { TicketLookups::timeout = 60'000ms; }

    void replies_data()
    {
        QTest::addColumn<TicketLookups::Member>("member");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the choice list, or "!" and the error
        using L = TicketLookups;
        // Key 3 comes before 1 in the reply and must stay first; a container sorted by key would
        // swap them.
        QTest::newRow("priorities in reply order")
            << L::priorities << 200 << QByteArray(R"({"3":"High","1":"Low"})") << R"([{"id":"3","name":"High"},{"id":"1","name":"Low"}])";
        // The body is sound, so the status alone makes this fail: a 2xx code other than 200 isn't
        // accepted.
        QTest::newRow("201 fails") << L::priorities << 201 << QByteArray(R"({"3":"High"})") << "!Failed to load priorities";
        QTest::newRow("204 fails") << L::statuses << 204 << QByteArray() << "!Failed to load status";
        QTest::newRow("500 fails") << L::employees << 500 << QByteArray("{}") << "!Failed to load users";
        QTest::newRow("not JSON") << L::priorities << 200 << QByteArray("<html>") << "!The reply is not JSON";
        // This member expects its map under "data". A missing "data" is an error, while an empty
        // one, in the next row, is a valid empty list.
        QTest::newRow("types without data") << L::types << 200 << QByteArray(R"({"repair":"Repair"})") << "!The reply holds no list";
        QTest::newRow("types with empty data") << L::types << 200 << QByteArray(R"({"data":{}})") << "[]";
        QTest::newRow("statuses") << L::statuses << 200 << QByteArray(R"({"data":{"open":"Open"}})") << R"([{"id":"open","name":"Open"}])";
        QTest::newRow("edit teams: empty list") << L::editTeams << 200 << QByteArray("[]") << "[]";
        // Team replies may be an array or an object. Array entries keep their numeric id 4,
        // whereas the object in the next row yields the string id "2", since JSON keys are text.
        QTest::newRow("edit teams: list") << L::editTeams << 200 << QByteArray(R"([{"id":4,"name":"Field"}])")
                                          << R"([{"id":4,"name":"Field"}])";
        QTest::newRow("edit teams: object") << L::editTeams << 200 << QByteArray(R"({"2":"Field"})") << R"([{"id":"2","name":"Field"}])";
        QTest::newRow("edit teams: text") << L::editTeams << 200 << QByteArray(R"("teams")") << "!Unexpected response format";
        // The edit form trims a key only if no blank is left inside: " repair " becomes "repair",
        // but " a b " keeps even its outer blanks. The filter's types, in the next row, leave the
        // same key untouched.
        QTest::newRow("edit types cleaned") << L::editTypes << 200 << QByteArray(R"({"data":{" repair ":"Repair"," a b ":"AB"}})")
                                            << R"([{"id":"repair","name":"Repair"},{"id":" a b ","name":"AB"}])";
        QTest::newRow("filter types kept") << L::types << 200 << QByteArray(R"({"data":{" repair ":"Repair"}})")
                                           << R"([{"id":" repair ","name":"Repair"}])";
    }
    void replies()
    {
        QFETCH(TicketLookups::Member, member);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The override stays in place for both calls below, so load() and loadCatching() are
        // judged on the same reply.
        world->server().setOverride(QStringLiteral("api/") + member.path, {.status = status, .body = body});
        const auto outcome = QCoro::waitFor(TicketLookups::load(api::baseUrl(), member));
        if (expected.startsWith('!')) {
            // mid(1) drops the "!" that marks a row as a failure, leaving the bare error text.
            QCOMPARE(outcome.error, expected.mid(1));
            QVERIFY(outcome.items.empty());
        } else {
            QVERIFY2(outcome.ok(), qPrintable(outcome.error));
            QCOMPARE(items(outcome.items), expected);
        }
        // A catching member gives none on a failure and the list otherwise.
        const auto caught = QCoro::waitFor(TicketLookups::loadCatching(api::baseUrl(), member));
        // An empty list still counts as a value, so the "[]" rows expect one here; only the "!"
        // rows expect none.
        QCOMPARE(caught.has_value(), !expected.startsWith('!'));
        world->server().clearOverrides();
    }

    void timeoutFails()
    {
        TicketLookups::timeout = 50ms;
        // The server never answers, so the shortened timeout is what ends the load.
        world->server().setOverride("api/getTicketPriority", {.never = true});
        const auto outcome = QCoro::waitFor(TicketLookups::load(api::baseUrl(), TicketLookups::priorities));
        QVERIFY(!outcome.ok());
        // A time-out is a failure, but it is kept apart from a refusal by the server.
        QVERIFY(!outcome.refused);
        world->server().clearOverrides();
    }

    void seededLookupsAndNameMap()
    {
        const auto outcome = QCoro::waitFor(TicketLookups::load(api::baseUrl(), TicketLookups::priorities));
        QVERIFY(outcome.ok());
        QCOMPARE(TicketLookups::nameOf(outcome.names, "1"), QStringLiteral("Low"));
        // An id missing from the map gives the text N/A, not an empty string.
        QCOMPARE(TicketLookups::nameOf(outcome.names, "7"), QStringLiteral("N/A"));
        // Without overrides the devserver's own data answers, and each of these members must bring
        // at least one item; the path names the one that didn't.
        for (auto member :
             {TicketLookups::types, TicketLookups::statuses, TicketLookups::employees, TicketLookups::teams, TicketLookups::parents})
            QVERIFY2(!QCoro::waitFor(TicketLookups::load(api::baseUrl(), member)).items.empty(), member.path);
    }

    void cleanId_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("outer blanks") << " repair "
                                      << "repair";
        // With a blank left inside, the key comes back exactly as given, outer blanks included.
        QTest::newRow("inner blank kept whole") << " a b "
                                                << " a b ";
        QTest::newRow("number") << " 7 "
                                << "7";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cleanId()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(TicketLookups::cleanId(key), expected);
    }
};

QUENRIDGE_TEST_MAIN(TestTicketLookups)
#include "tst_ticket_lookups.moc"
