// The generic create and edit calls against the devserver: every outcome, what a screen shows of it
// through ui::showWriteOutcome, the request they send and the refresh of the cached pages after a
// stored record.

#include "test_main.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "tst_write_fixture.h"
#include "tst_write_screen.h"
#include "ui/outcome_messages.h"

using namespace writetest;

// Runs creates and edits against a devserver and compares what one call leaves behind: the
// returned outcome, the texts gathered in ui.bars, the log and the requests the server received.
// Tests that need the message go through write, which makes the call and then shows its outcome;
// those about the request itself call CrudApi directly. The session supplies server, link and
// token, and a test shapes a reply by overriding an endpoint or moving the link. A refresh is
// visible as extra requests, which needs a cached page first, so tests that expect one seed or
// load it before writing.
Q_DECLARE_METATYPE(WriteOutcome::Kind)

namespace {

// A form's write as the screens make it: the call, then its outcome shown on the screen (on the
// application's window once the screen has gone).
QCoro::Task<WriteOutcome> write(bool creating, QWidget* screen, QString token, QString model, RecordMap record,
                                QString id = QStringLiteral("1"))
{
    // Taken before the first suspension, because screen may be deleted while the request runs.
    // After the co_await the code uses owner and leaves the raw pointer alone.
    const ui::NoticeOwner owner = ui::NoticeOwner::of(screen);
    // A named task: GCC 12 destroys the temporaries of a conditional inside co_await twice.
    QCoro::Task<WriteOutcome> call = creating ? CrudApi::create(token, model, std::move(record))
                                              : CrudApi::edit(token, model, id, std::move(record));
    // The conditional above evaluates one branch, so record is moved from once. The outcome is
    // held by value because it is both shown and returned.
    WriteOutcome outcome = co_await std::move(call);
    ui::showWriteOutcome(owner, outcome, creating ? ui::WriteNotice::created(model) : ui::WriteNotice::updated(model));
    co_return outcome;
}

// One path serves both setOverride and requestsTo, so it has to be the path the call really uses;
// otherwise the override would not apply and the real answer would be tested instead.
QString endpointOf(bool creating)
{
    return creating ? QStringLiteral("api/create") : QStringLiteral("api/edit");
}

} // namespace

class TestWriteCrud : public QObject {
    Q_OBJECT
    WriteSession session;
    // Shares its name with the namespace: inside the class "ui." means this member, while "ui::"
    // would still find the namespace, since lookup before "::" ignores variables.
    Screen ui;

private slots:
    // Qt Test runs init and cleanup around every data row as well as every plain test, so requests
    // and bars counted in one row do not carry over from the row before.
    void init()
    {
        session.open();
        ui.open();
    }
    void cleanup()
    {
        // Closed in the reverse order of init, so the screen goes while its session is still open.
        ui.close();
        session.close();
    }

    // Ten replies for each of the two calls give 20 rows, named like "create 429" and "update
    // 429".
    void outcomes_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<int>("status"); // 0: the devserver's own answer; -1: no connection
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<WriteOutcome::Kind>("kind");
        // A start is enough where the reason after "Ticket: " is not pinned down, as for a reply
        // that is not JSON; the 422 row is compared whole as well.
        QTest::addColumn<QString>("bar");     // the message bar's text, or its start
        QTest::addColumn<QString>("logLine"); // the start of the log line; empty: no line

        // Sent with status 200, so the limit must be recognised by this message; the 429 rows with
        // other JSON bodies show that the status alone is enough too.
        const QByteArray limited = R"({"message":"Too Many Attempts."})";
        // Message and field error differ on purpose: the bar must show "The title field is
        // required." and not the shorter "required".
        const QByteArray refused = R"({"message":"The title field is required.","errors":{"title":["required"]}})";
        for (bool creating : {true, false}) {
            const QString verb = creating ? "create" : "update";
            // The log uses this form when no usable reply came: a failed edit shows "Failed to
            // update Ticket: " in the bar but logs "Error updating Ticket: ".
            const QString gerund = creating ? "creating" : "updating";
            const QString done = creating ? "Created successfully" : "Updated successfully";
            // Returns a pointer because a plain auto return would try to copy the row;
            // dereferencing it lets << fill the row that Qt Test holds.
            const auto row = [&](const char* name) { return &QTest::addRow("%s %s", qPrintable(verb), name); };
            *row("stored") << creating << 0 << QByteArray() << WriteOutcome::Kind::Stored << done << QString();
            *row("201") << creating << 201 << QByteArray(R"({"data":{"id":9}})") << WriteOutcome::Kind::Stored << done << QString();
            *row("429") << creating << 429 << QByteArray(R"({"message":"slow down"})") << WriteOutcome::Kind::Refused << rateLimitText
                        << QString();
            *row("200 with the limit message") << creating << 200 << limited << WriteOutcome::Kind::Refused << rateLimitText << QString();
            *row("429 with a list") << creating << 429 << QByteArray("[]") << WriteOutcome::Kind::Refused << rateLimitText << QString();
            *row("other status") << creating << 422 << refused << WriteOutcome::Kind::Refused
                                 << "Failed to " + verb + " Ticket: The title field is required."
                                 << "❌ Failed to " + verb + " Ticket: {message: The title field is required.";
            *row("429 not JSON") << creating << 429 << QByteArray("slow down") << WriteOutcome::Kind::NotReached
                                 << "❌ Failed to " + verb + " Ticket: "
                                 << "❗ Error " + gerund + " Ticket: ";
            *row("500 HTML page") << creating << 500 << QByteArray("<html>Server Error</html>") << WriteOutcome::Kind::NotReached
                                  << "❌ Failed to " + verb + " Ticket: "
                                  << "❗ Error " + gerund + " Ticket: ";
            *row("200 with a list") << creating << 200 << QByteArray("[1,2]") << WriteOutcome::Kind::NotReached
                                    << "❌ Failed to " + verb + " Ticket: "
                                    << "❗ Error " + gerund + " Ticket: ";
            *row("no connection") << creating << -1 << QByteArray() << WriteOutcome::Kind::NotReached << "❌ Failed to " + verb + " Ticket: "
                                  << "❗ Error " + gerund + " Ticket: ";
        }
    }
    void outcomes()
    {
        QFETCH(bool, creating);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(WriteOutcome::Kind, kind);
        QFETCH(QString, bar);
        QFETCH(QString, logLine);

        // A cached page, so that a refresh would show as requests.
        QCoro::waitFor(HiveService::writeData(listModules, boost::json::array{moduleMap("TicketF0P1")}, session::Work::now()));
        // Status 0 passes both ifs, leaving the devserver to answer by itself; a negative status
        // moves the link and sets no override.
        if (status > 0)
            session.server->setOverride(endpointOf(creating),
                                        answer(status, body, body.startsWith('<') ? "text/html" : "application/json"));
        if (status < 0)
            session.setLink(testsupport::refusedBaseUrl());

        const auto result = QCoro::waitFor(write(creating, ui.screen, session.token, "Ticket", {{"title", "Printer jam"}}));

        QCOMPARE(result.kind, kind);
        // Derived from the expected bar, not the status: "429 not JSON" has status 429 and still
        // expects false, as its body is not read as the server's answer.
        QCOMPARE(result.rateLimited, bar == rateLimitText);
        if (kind != WriteOutcome::Kind::NotReached && status > 0) {
            QCOMPARE(result.status, status);
            QCOMPARE(result.body, body);
        }
        // Limited to the devserver's own answer, which returns the title sent; the 201 row's body
        // holds just an id.
        if (kind == WriteOutcome::Kind::Stored && status == 0)
            QCOMPARE(result.reply.at("data").at("title").as_string(), "Printer jam");
        // With no connection there is no HTTP status, and the outcome reports 0 rather than the -1
        // of the table.
        if (status < 0)
            QCOMPARE(result.status, 0);
        if (status == 422) {
            // The server's own words, as the refusal carries them and as the bar shows them.
            QCOMPARE(result.message, QString("The title field is required."));
            QCOMPARE(boost::json::value(result.errors), parse(R"({"title":["required"]})"));
            QCOMPARE(ui.bars.value(0), bar);
        }
        QCOMPARE(ui.bars.size(), 1);
        QVERIFY2(ui.bars.first().startsWith(bar), qPrintable(ui.bars.first()));

        // Both success texts end in this word and no failure text does, so the bar column also
        // tells whether a refresh is due.
        const bool stored = bar.endsWith("successfully");
        // A create and an edit refresh through different endpoints, so the one belonging to the
        // call is examined. It is read right after the write finished, so the refresh must have
        // been requested by then.
        const bool refreshed = !session.server->requestsTo(creating ? "api/isModulesUpdated" : "api/checkUpdatesSince").isEmpty();
        QCOMPARE(refreshed, stored);

        const QString log = WriteSession::logText();
        // Both kinds of log line contain " Ticket: ", so its absence proves that neither was
        // written, as expected for stored and rate-limited rows.
        if (logLine.isEmpty())
            QVERIFY2(!log.contains(" Ticket: "), qPrintable(log));
        else
            QVERIFY2(log.contains(": " + logLine), qPrintable(log));
    }

    void sendsTheRecordUnchanged()
    {
        // Mixes an ampersand, a number and a list, so that escaping, turning values into text or
        // flattening the list would change the bytes compared below.
        const RecordMap record{{"title", "Lift & shift"}, {"customer_id", 2}, {"tags", boost::json::array{"a", "b"}}};
        QCoro::waitFor(CrudApi::create(session.token, "Ticket", record));
        QCoro::waitFor(CrudApi::edit(session.token, "Ticket", "1", record));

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
        // Unencoded, "&x=1" would split off as a query item of its own, "#" would cut the id short
        // as a fragment, and "+" could be read as a space.
        QCoro::waitFor(CrudApi::edit(session.token, "Fax Group&x=1", "7+1/2#", {}));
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
        QCoro::waitFor(CrudApi::create(session.token, "Ticket", {{"title", "first"}}));
        // The token stays the same and just the address changes. An address kept from the first
        // call would give counts of 2 and 0 instead of 1 and 1.
        session.setLink(other->baseUrl());
        QCoro::waitFor(CrudApi::create(session.token, "Ticket", {{"title", "second"}}));
        QCOMPARE(session.server->requestsTo("api/create").size(), 1);
        QCOMPARE(other->requestsTo("api/create").size(), 1);
    }

    // After a stored record the cached list page shows it: a create through "isModulesUpdated", an
    // edit through the change log.
    void refreshesTheCachedPages()
    {
        const RecordMap query = ListQuery::list("Ticket", 1).toMap();
        // Loads the page into the cache under the key the later reads use; without it the writes
        // would have nothing to refresh.
        QCOMPARE(QCoro::waitFor(CrudApi::getData("TicketF0P1", query, session.token, session::Work::now())).statusCode, 200);

        const auto created = QCoro::waitFor(write(true, ui.screen, session.token, "Ticket", {{"title", "Fresh ticket"}}));
        QVERIFY(created.stored());
        const auto id = created.reply.at("data").at("id");
        QCOMPARE(session.server->requestsTo("api/isModulesUpdated").size(), 1);
        // Counted from the start of the test, so the loading read above falls under this total
        // too.
        QCOMPARE(session.server->requestsTo("api/getModulesData").size(), 1);
        auto rows = QCoro::waitFor(CrudApi::getData("TicketF0P1", query, session.token, session::Work::now())).data;
        // Found by the id from the create's reply, so a seeded ticket cannot be mistaken for the
        // new one.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.at("id") == id; }));

        // The steps so far may already have asked the change log, so the edit is measured as one
        // request more than this count.
        const auto checks = session.server->requestsTo("api/checkUpdatesSince").size();
        // Ticket 60 is on the first page of the seeded tickets.
        QVERIFY(QCoro::waitFor(write(false, ui.screen, session.token, "Ticket", {{"title", "Printer fixed"}}, "60")).stored());
        QCOMPARE(session.server->requestsTo("api/checkUpdatesSince").size(), checks + 1);
        rows = QCoro::waitFor(CrudApi::getData("TicketF0P1", query, session.token, session::Work::now())).data;
        // Compared as text, so the match does not depend on whether the row holds the id as a
        // number or a string.
        const auto first = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return json::textOf(row.at("id")) == "60"; });
        QVERIFY(first != rows.end());
        QCOMPARE(first->at("title").as_string(), "Printer fixed");
        QCOMPARE(ui.bars, QStringList({"Created successfully", "Updated successfully"}));
    }

    // A change log the refresh cannot use does not turn a stored edit into a reported failure.
    void failedRefreshStillReportsTheEdit()
    {
        // Seeds the module list so that the edit has a page to refresh; without it the broken
        // change log would not be asked for.
        QCoro::waitFor(HiveService::writeData(listModules, boost::json::array{moduleMap("TicketF0P1")}, session::Work::now()));
        // Status 200 and valid JSON, so the refresh fails on the content, with "yes" given as
        // text, and not on the connection.
        session.server->setOverride("api/checkUpdatesSince", answer(200, R"({"has_changes":"yes","events":[]})"));
        const auto result = QCoro::waitFor(write(false, ui.screen, session.token, "Ticket", {{"title", "y"}}));
        QVERIFY(result.stored());
        QCOMPARE(result.reply.at("data").at("title").as_string(), "y");
        QCOMPARE(ui.bars, QStringList({"Updated successfully"}));
        // The failed refresh is told in the log, while the bar above holds the success message
        // alone.
        QVERIFY(WriteSession::logText().contains("Cache refresh after updating Ticket failed: "));
    }

    // With no module list in the store, the two writes are the only requests: a total of 2 leaves
    // no room for a refresh of either kind.
    void noRegistryNoRefresh()
    {
        QVERIFY(QCoro::waitFor(write(true, ui.screen, session.token, "Ticket", {{"title", "x"}})).stored());
        QVERIFY(QCoro::waitFor(write(false, ui.screen, session.token, "Ticket", {{"title", "y"}})).stored());
        QCOMPARE(session.server->requests().size(), 2);
        QCOMPARE(ui.bars, QStringList({"Created successfully", "Updated successfully"}));
    }

    // A screen closed while the request runs: the result still arrives and the message goes to the
    // application's window.
    void screenClosedBeforeTheReply()
    {
        // The delay keeps the reply outstanding until the form is deleted; an immediate answer
        // might not exercise the closed screen.
        session.server->setOverride("api/create", {.status = 200, .body = R"({"data":{}})", .delay = std::chrono::milliseconds(50)});
        auto* form = new QWidget(ui.screen);
        // A QCoro task starts running when called, so write has already taken its owner from form
        // when it suspends, and the delete below comes after that.
        auto task = write(true, form, session.token, "Ticket", {});
        delete form;
        QVERIFY(QCoro::waitFor(std::move(task)).stored());
        QCOMPARE(ui.bars, QStringList({"Created successfully"}));
    }
};

QUENRIDGE_TEST_MAIN(TestWriteCrud)
#include "tst_write_crud.moc"
