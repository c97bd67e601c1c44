// The devserver's list and change-log endpoints, which the cache tests rely on.
#include "test_main.h"
#include "cache_fixture.h"

using namespace cachetest;

// Each test talks to a devserver over HTTP as a client would, but changes the records directly
// through the server's store. The expected ids and totals rest on the seeded data, such as 60
// tickets, so a change to the seed needs matching changes here.
class TestCacheEndpoints : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::Server> server;
    // The admin's token, which call() uses unless a test passes another one.
    QString token;

    // An empty withToken means the admin, so this helper cannot send a request with an empty
    // token; a test for strangers has to pass a wrong one.
    net::HttpResponse call(const QString& endpoint, const boost::json::value& body, const QString& withToken = {})
    {
        net::HttpRequest request("POST", net::endpoint(server->apiUrl(), endpoint));
        request.bearer(withToken.isEmpty() ? token : withToken).jsonBody(body);
        return QCoro::waitFor(net::send(request));
    }

    // The "data" object of a fetchData answer: the rows are in its own "data", beside "total" and
    // the page numbers. It is returned by value because the parsed answer it comes from is a
    // temporary.
    boost::json::object page(const boost::json::value& body)
    {
        const auto response = call("fetchData", body);
        if (!response.isStatus(200))
            qWarning() << response.status << response.body;
        // A body that is not JSON becomes null, on which as_object throws; the warning above is
        // printed first so that the status and body can still be seen.
        return response.json().value_or(nullptr).as_object().at("data").as_object();
    }

private slots:
    // QtTest runs this before each test function and each data row, so records that one test
    // creates or removes are not counted on by the next.
    void init()
    {
        server = testsupport::startDevServer();
        // Taken straight from the store, so no test depends on a sign-in request.
        token = QString::fromUtf8(server->store().user("admin")->at("data").at("token").as_string().c_str());
    }
    void cleanup() { server.reset(); }

    void fetchDataPagesFiltersSearchesAndSorts_data()
    {
        // The request body, the ids expected on the returned page in their order, and the total
        // over all pages. The names and types must match the QFETCH lines of the test.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("total");
        QTest::newRow("newest first") << R"({"model":"Ticket","page":1})"
                                      << QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"} << 60;
        // The values of one filter are alternatives: a ticket of customer 1 or of customer 3
        // matches. The total counts the 41 matches, not the 10 rows of the page.
        QTest::newRow("filter") << R"({"model":"Ticket","page":1,"filters":[{"value":["1","3"],"attribute":"customer_id"}]})"
                                << QStringList{"60", "59", "57", "56", "54", "53", "51", "50", "48", "47"} << 41;
        QTest::newRow("empty filter narrows nothing") << R"({"model":"Ticket","page":1,"filters":[{"value":[],"attribute":"status"}]})"
                                                      << QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"} << 60;
        // One matching term is enough. The 13 matches give a full first page of ten, and three
        // stay for the second.
        QTest::newRow("search any term")
            << R"({"model":"Ticket","page":1,"search":[{"type":"like","value":"vpn","attribute":"title"},{"type":"like","value":"PRINTER","attribute":"title"}]})"
            << QStringList{"60", "52", "48", "45", "37", "33", "30", "22", "18", "15"} << 13;
        // The second criterion orders the rows of equal priority, so the ids fall from 59 to 29
        // within the first priority.
        QTest::newRow("sorting")
            << R"({"model":"Ticket","page":1,"sorting":[{"attribute":"priority","direction":"asc"},{"attribute":"id","direction":"desc"}]})"
            << QStringList{"59", "56", "53", "50", "47", "41", "38", "35", "32", "29"} << 60;
        // A child list is an ordinary page filtered by the parent's id; the empty sorting, search
        // and period lists narrow nothing.
        QTest::newRow("child list")
            << R"({"model":"TicketNote","page":1,"filters":[{"value":["2"],"attribute":"ticket_id"}],"sorting":[],"search":[],"period":[]})"
            << QStringList{"7"} << 1;
    }
    void fetchDataPagesFiltersSearchesAndSorts()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, ids);
        QFETCH(int, total);
        const auto data = page(parse(body.toStdString()));
        QCOMPARE(idsOf(data.at("data")), ids);
        // The total must stay the count of all matches even when the page is full.
        QCOMPARE(data.at("total").as_int64(), total);
    }

    void fetchDataPages()
    {
        // 72 tickets at ten a page make seven full pages and an eighth with two rows.
        for (int i = 0; i < 12; ++i)
            server->store().create("Ticket", {{"title", "extra"}});
        // 60 seeded and 12 more: the last page holds the two oldest.
        const auto last = page(parse(R"({"model":"Ticket","page":8})"));
        QCOMPARE(last.at("data").as_array().size(), 2u);
        QCOMPARE(last.at("current_page").as_int64(), 8);
        QCOMPARE(last.at("last_page").as_int64(), 8);
        // The position of the page's first row, counted from one: seven pages of ten come before
        // it, so 7 * 10 + 1 = 71.
        QCOMPARE(last.at("from").as_int64(), 71);
        QCOMPARE(idsOf(last.at("data")), (QStringList{"2", "1"}));
        // The new tickets take the front: page 1 holds 72 to 63 and page 2 holds 62 to 53.
        QCOMPARE(idsOf(page(parse(R"({"model":"Ticket","page":2})")).at("data")).last(), QString("53"));
    }

    void refusesUnknownModelsAndStrangers()
    {
        // An unknown model and an unreadable time are both refused with 422, while an unknown
        // token gets 401.
        QCOMPARE(call("fetchData", parse(R"({"model":"Nope","page":1})")).status, 422);
        QCOMPARE(call("fetchData", parse(R"({"model":"Ticket","page":1})"), "not-a-token").status, 401);
        QCOMPARE(call("checkUpdatesSince", parse(R"({"last_sync_time":"yesterday"})")).status, 422);
    }

    // Every change made through the store is in the log once, after the time it was asked from; a
    // change made right after a check is never hidden behind that check's time.
    void changeLogListsChangesSinceAGivenTime()
    {
        // Asking from long ago still finds nothing, so the seeded records are not in the change
        // log. The answer's time is the starting point for the next check.
        const auto first = call("checkUpdatesSince", boost::json::object{{"last_sync_time", "2020-01-01T00:00:00.000Z"}});
        QCOMPARE(first.json()->at("has_changes").as_bool(), false);
        const auto since = first.json()->at("last_sync_time");

        devserver::Store& store = server->store();
        const auto id = store.create("Ticket", {{"title", "new"}}).at("id");
        QVERIFY(store.edit("Ticket", "1", {{"status", "Closed"}}));
        QVERIFY(store.remove("Ticket", "2"));
        // Removing a ticket twice and editing one that does not exist both fail, and must leave no
        // event: the log below holds exactly three.
        QVERIFY(!store.remove("Ticket", "2"));
        QVERIFY(!store.edit("Ticket", "99", {}));

        const auto reply = call("checkUpdatesSince", boost::json::object{{"last_sync_time", since}}).json()->as_object();
        QCOMPARE(reply.at("has_changes").as_bool(), true);
        const auto events = reply.at("events").as_array();
        QCOMPARE(events.size(), 3u);
        // The events come in the order of the changes: 10 for the creation, 15 for the edit and 20
        // for the removal.
        QCOMPARE(events[0].at("action_type").as_int64(), 10);
        QCOMPARE(events[0].at("model_id"), id);
        QCOMPARE(events[1].at("action_type").as_int64(), 15);
        QCOMPARE(events[2].at("action_type").as_int64(), 20);
        QCOMPARE(json::textOf(events[2].at("model_id")), QString("2"));
        // Three events of one model name that model once.
        QCOMPARE(reply.at("updated_models"), boost::json::value(boost::json::array{"Ticket"}));
        // The times are compared as text, which works as long as they are written in a form that
        // sorts by time. The answered time must be later than the last event, or the next check
        // could list that event again.
        QVERIFY(json::textOf(reply.at("last_sync_time")) > json::textOf(events[2].at("created_at")));

        const auto later = call("checkUpdatesSince", boost::json::object{{"last_sync_time", reply.at("last_sync_time")}});
        QCOMPARE(later.json()->at("events").as_array().size(), 0u);
    }

    // Pages served by cache key: list keys with a saved filter, child keys with their parent, unknown
    // models left out.
    void pagesByCacheKey()
    {
        // Saved filter 5 keeps only priority 3. The key TicketF5P1 refers to it by its id, while
        // F0 stands for no saved filter.
        server->store().create("Filter", {{"id", 5}, {"filter", parse(R"({"filters":[{"value":["3"],"attribute":"priority"}]})")}});
        const auto response = call(
            "getDataForChangedModels",
            boost::json::object{{"models", modules({"TicketF0P1", "TicketF5P1", "TicketNoteModelIdTicket_id1P1", "NopeF0P1", "odd"})}});
        const auto pages = response.json().value_or(nullptr).as_array();
        // Five keys are asked for and three pages come back, in the order asked: NopeF0P1 names no
        // known model and "odd" is no key of a page.
        QCOMPARE(pages.size(), 3u);
        QCOMPARE(idsOf(pages[0].at("data").at("data")), (QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"}));
        QCOMPARE(idsOf(pages[1].at("data").at("data")), (QStringList{"60", "57", "54", "51", "48", "45", "42", "39", "36", "30"}));
        QCOMPARE(pages[2].at("dataKey").as_string(), "TicketNoteModelIdTicket_id1P1");
        QCOMPARE(idsOf(pages[2].at("data").at("data")), (QStringList{"1"}));
    }

    // Two customers: each reads only their own tickets (created by them or of their customer record),
    // those tickets' notes and their own customer's records, by a body and by cache key alike, whatever
    // the body asks; staff read everything.
    void customersReadTheirOwnRecordsOnly_data()
    {
        // The same checks run once for each endpoint that hands out rows, so no way of asking can
        // show more than the others.
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("fetchData") << "fetchData";
        QTest::newRow("getModulesData") << "getModulesData";
        QTest::newRow("getDataForChangedModels") << "getDataForChangedModels";
    }
    void customersReadTheirOwnRecordsOnly()
    {
        QFETCH(QString, endpoint);
        devserver::Store& store = server->store();
        const QString first = QString::fromUtf8(store.user("customer")->at("data").at("token").as_string().c_str());
        // The second account is added to the store with a ready token, so it can call at once
        // without signing in.
        store.users().push_back(boost::json::object{
            {"username", "customer2"},
            {"password", "Second-Customer-1!"},
            {"data", {{"id", 4}, {"email", "office@northwind.example"}, {"roles_name", {"Customer"}}, {"token", "second-customer"}}}});
        // Must be the same text as the token of the account above.
        const QString second = QStringLiteral("second-customer");
        // The ticket gets the second user's id 4 as creator and no customer, so only the creator
        // can make it theirs.
        const auto mine = store.create("Ticket", {{"creator_id", 4}, {"title", "second's"}}).at("id");
        store.create("TicketNote", {{"ticket_id", mine}, {"note", "on second's"}});

        // The rows of a model's page as the caller with `token` gets them.
        const auto rows = [&](const QString& withToken, const char* model, const QString& childKey = {}) {
            boost::json::value data;
            // Without a child key the first page of the unfiltered list is asked for, such as
            // TicketF0P1.
            const QString key = childKey.isEmpty() ? QString::fromLatin1(model) + "F0P1" : childKey;
            // This endpoint takes a model and no key, so the child key is ignored here and the
            // whole list is read. The checks below therefore have to hold for the full list as
            // well as for the child list.
            if (endpoint == QLatin1String("fetchData")) {
                const auto response = call(endpoint, boost::json::object{{"model", model}, {"page", 1}}, withToken);
                data = response.json().value_or(nullptr).at("data").at("data");
            } else {
                // Both endpoints take the same list of modules, but under different names.
                const char* list = endpoint == QLatin1String("getModulesData") ? "listUpdatedModules" : "models";
                const auto response = call(endpoint, boost::json::object{{list, modules({key})}}, withToken);
                const auto pages = response.json().value_or(nullptr);
                // When no page comes back the result is null rather than an empty array. The
                // callers' as_array throws on null, so a missing page cannot pass for an empty
                // one.
                data = pages.is_array() && !pages.as_array().empty() ? pages.at(0).at("data").at("data") : boost::json::value();
            }
            return data;
        };
        // The distinct values of one field. Comparing them with a single value proves that there
        // is at least one row and that all rows carry that value.
        const auto fieldOf = [](const boost::json::value& rows, std::string_view name) {
            QStringList values;
            for (const auto& row : rows.as_array())
                values << json::textOf(row.as_object().contains(name) ? row.at(name) : boost::json::value());
            values.removeDuplicates();
            return values;
        };

        // The seeded customer (user 3, customer record 33).
        const auto firstTickets = rows(first, "Ticket");
        // Without this the loop below would pass on an empty page.
        QVERIFY(!firstTickets.as_array().empty());
        for (const auto& row : firstTickets.as_array())
            QVERIFY(json::textOf(row.at("creator_id")) == "3" || json::textOf(row.at("customer_id")) == "33");
        // As the newest ticket it would stand on the first page if it were let through.
        QVERIFY(!idsOf(firstTickets).contains(json::textOf(mine)));
        QCOMPARE(fieldOf(rows(first, "Customer"), "id"), QStringList{"33"});
        QVERIFY(rows(first, "Employee").as_array().empty());
        // The key names the other customer's ticket. The check is for that ticket's id and not for
        // an empty list, because fetchData ignores the key and returns the caller's own notes.
        QVERIFY(!fieldOf(rows(first, "TicketNote", "TicketNoteModelIdTicket_id" + json::textOf(mine) + "P1"), "ticket_id")
                     .contains(json::textOf(mine)));

        // The second customer (user 4, customer record 35).
        QCOMPARE(idsOf(rows(second, "Ticket", "TicketModelIdCreator_id4P1")), QStringList{json::textOf(mine)});
        // The note created above is the only one this customer may read, by the key as well as in
        // the whole list.
        QCOMPARE(rows(second, "TicketNote", "TicketNoteModelIdTicket_id" + json::textOf(mine) + "P1").as_array().size(), 1u);
        QCOMPARE(fieldOf(rows(second, "CustomerNote"), "customer_id"), QStringList{"35"});
        QCOMPARE(fieldOf(rows(second, "Customer"), "id"), QStringList{"35"});
        QVERIFY(rows(second, "Vendor").as_array().empty());

        // Staff.
        QVERIFY(idsOf(rows(token, "Ticket")).contains(json::textOf(mine)));
        // More than one customer record shows that staff are not narrowed to a single one.
        QVERIFY(fieldOf(rows(token, "Customer"), "id").size() > 1);
    }

    // Two customers: each one's change log names only the changes of records they may read (a ticket of
    // the other's and an employee stay out), staff see every change, and a customer learns of the
    // deletions of their own ticket and note, never of the other's.
    void changeLogListsOnlyWhatTheCallerMayRead()
    {
        devserver::Store& store = server->store();
        const QString first = QString::fromUtf8(store.user("customer")->at("data").at("token").as_string().c_str());
        store.users().push_back(boost::json::object{
            {"username", "customer2"},
            {"password", "Second-Customer-1!"},
            {"data", {{"id", 4}, {"email", "office@northwind.example"}, {"roles_name", {"Customer"}}, {"token", "second-customer"}}}});
        const QString second = QStringLiteral("second-customer");
        // Taken before anything is created, so the records below are the first changes after it.
        const auto since =
            call("checkUpdatesSince", boost::json::object{{"last_sync_time", "2020-01-01T00:00:00.000Z"}}).json()->at("last_sync_time");

        // The order of these creations is the order of the events expected below.
        const auto ticket = store.create("Ticket", {{"creator_id", 4}, {"title", "second's"}}).at("id");
        const auto note = store.create("TicketNote", {{"ticket_id", ticket}, {"note", "on second's"}}).at("id");
        const auto employee = store.create("Employee", {{"name", "new hire"}}).at("id");
        // Builds the same text as told() does for an event, such as Ticket:61. The kind of change
        // is not part of it, so a creation and a deletion of one record look alike.
        const auto entry = [](const char* model, const boost::json::value& id) {
            return QString::fromLatin1(model) + ':' + json::textOf(id);
        };
        // "Model:id" of each event the caller with `token` is told of, and the reply's models.
        const auto told = [&](const QString& withToken) {
            const auto reply = call("checkUpdatesSince", boost::json::object{{"last_sync_time", since}}, withToken).json()->as_object();
            QStringList events;
            for (const auto& event : reply.at("events").as_array())
                events << json::textOf(event.at("model")) + ':' + json::textOf(event.at("model_id"));
            QStringList models;
            for (const auto& model : reply.at("updated_models").as_array())
                models << json::textOf(model);
            // One tuple lets a single comparison check the flag, the events and the models
            // together.
            return std::tuple{reply.at("has_changes").as_bool(), events, models};
        };

        QCOMPARE(told(token),
                 std::tuple(true, QStringList{entry("Ticket", ticket), entry("TicketNote", note), entry("Employee", employee)},
                            QStringList{"Ticket", "TicketNote", "Employee"}));
        // The employee is missing from the events and from the models alike, so even the model's
        // name is kept from this customer.
        QCOMPARE(told(second),
                 std::tuple(true, QStringList{entry("Ticket", ticket), entry("TicketNote", note)}, QStringList{"Ticket", "TicketNote"}));
        // The flag follows what the caller may read: it is false here although the log holds three
        // changes.
        QCOMPARE(told(first), std::tuple(false, QStringList{}, QStringList{}));

        // Deletions are told as the other changes are: the note's and the ticket's to the second
        // customer (their creations no longer, the records being gone), nothing of them to the first.
        QVERIFY(store.remove("TicketNote", json::textOf(note)));
        // Removed after its note, which is the order the events are expected in below.
        QVERIFY(store.remove("Ticket", json::textOf(ticket)));
        QCOMPARE(told(second),
                 std::tuple(true, QStringList{entry("TicketNote", note), entry("Ticket", ticket)}, QStringList{"TicketNote", "Ticket"}));
        QCOMPARE(told(first), std::tuple(false, QStringList{}, QStringList{}));
        // Staff are still told of the creation as well as the deletion, so the same entry appears
        // twice.
        QCOMPARE(std::get<1>(told(token)).count(entry("Ticket", ticket)), 2);
    }

    // A module changed when it was never loaded or its model changed after its "lastUpdated".
    void modulesUpdatedSinceTheirLastLoad()
    {
        // Loading gives each page the "lastUpdated" that the later question is measured against.
        const auto loaded = call("getModulesData", boost::json::object{{"listUpdatedModules", modules({"TicketF0P1", "TaskF0P1"})}});
        const auto pages = loaded.json().value_or(nullptr).as_array();
        QCOMPARE(pages.size(), 2u);
        // Only the key and the load time are sent back, without the rows.
        boost::json::array known;
        for (const auto& p : pages)
            known.emplace_back(boost::json::object{{"dataKey", p.at("dataKey")}, {"lastUpdated", p.at("lastUpdated")}});
        // Listed without having been loaded, so there is no answered "lastUpdated" to send with
        // it.
        known.emplace_back(moduleMap("CustomerF0P1"));

        // Changes a task after both pages were loaded; no ticket changes, so TicketF0P1 must be
        // missing from the answer.
        server->store().edit("Task", "1", {{"title", "changed"}});
        const auto changed = call("isModulesUpdated", boost::json::object{{"listModules", known}});
        QStringList keys;
        // Kept in a variable because the loop would otherwise run over an array inside a temporary
        // that is already destroyed.
        const auto changedList = changed.json().value_or(nullptr).as_array();
        for (const auto& m : changedList)
            keys << dataKeyOf(m);
        // The changed modules keep the order in which they were sent.
        QCOMPARE(keys, (QStringList{"TaskF0P1", "CustomerF0P1"}));
    }
};

// The include that follows is needed because a Q_OBJECT class declared in a .cpp file gets its
// meta-object code from there; without it the test does not link.
QUENRIDGE_TEST_GUILESS_MAIN(TestCacheEndpoints)
#include "tst_cache_endpoints.moc"
