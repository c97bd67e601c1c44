/*
 * Checks how sign-in and account replies are read into LoginModel and UserModel: which replies are
 * accepted, at which key a refused one stops, and which values end up in the model. Two builders
 * produce a valid reply, and table rows change it through a lambda before it is turned into bytes.
 * The tests parse those bytes again with json::parse, so reading starts from text and not from a
 * ready object. A refusal is recognised by the key path at the start of the error text.
 */
#include "test_main.h"
#include "models/login_model.h"
#include "models/user/user_model.h"

#include "core/json.h"

#include <QTest>

namespace {

// Builds a new object on each call, so an edit made for one row cannot leak into another.
// keepsWhatTheReplyHolds() compares against these literals, so a value changed here has to change
// there too.
boost::json::object fullUser()
{
    using boost::json::array;
    return {{"id", 7},
            {"name", "Amira"},
            {"username", "amira"},
            {"phone", "+1 555"},
            {"email", "a@x.example"},
            {"image", "users/a.png"},
            {"lang", "ar"},
            {"roles", array{"administration"}},
            {"roles_name", array{"Administrator"}},
            {"permissions", array{1010, 8010}},
            {"token", "t-1"},
            {"customer", nullptr},
            {"organizationName", "Demo"},
            {"slug", "demo"},
            {"prefix", "DS"},
            {"chat_server", "https://chat.example/"},
            {"active_chat", 1}};
}

// A sign-in reply around the full user, changed by the edit.
QByteArray loginReply(const std::function<void(boost::json::object& reply, boost::json::object& user)>& edit = {})
{
    boost::json::object reply{{"status", true}, {"message", "ok"}};
    boost::json::object user = fullUser();
    // An empty std::function tests as false, and calling it would throw std::bad_function_call.
    if (edit)
        edit(reply, user);
    // The user goes in only after the edit, so changes to it reach the reply. An edit that sets
    // "data" itself wins and the user is dropped: with r["data"] = nullptr the key exists and
    // stays null. A reply without "data" cannot be made here, which is why that row writes its
    // bytes by hand.
    if (!reply.contains("data"))
        reply["data"] = user;
    return json::toBytes(reply);
}

// The account form has no token, roles_name or permissions. Its unedited row must succeed as a
// UserModel, while a LoginModel row lacking one of those keys must fail.
QByteArray accountReply(const std::function<void(boost::json::object& user)>& edit = {})
{
    boost::json::object user{{"id", 7},
                             {"name", "Amira"},
                             {"username", "amira"},
                             {"email", "a@x.example"},
                             {"roles", boost::json::array{"administration"}},
                             {"organicationName", "Demo"},
                             {"image", nullptr},
                             {"customer", nullptr}};
    if (edit)
        edit(user);
    return json::toBytes(boost::json::object{{"status", true}, {"message", nullptr}, {"data", user}});
}

} // namespace

// Qt Test calls readsReplies_data() to fill the table and then readsReplies() once for each row.
// The tests share no fields, so their order does not matter.
class TestSignInRecords : public QObject {
    Q_OBJECT
private slots:
    // kind "login" reads a LoginModel, "user" a UserModel. brokenKey is where the reading must
    // stop, empty when it must succeed.
    void readsReplies_data()
    {
        using Obj = boost::json::object;
        // Names and types here must match the QFETCH calls in readsReplies(), and each row streams
        // its cells in this order.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("brokenKey");

        QTest::newRow("full sign-in reply") << "login" << loginReply() << "";
        QTest::newRow("data null") << "login" << loginReply([](Obj& r, Obj&) { r["data"] = nullptr; }) << "";
        // Only status is required at the top level: message and data are both absent here and the
        // reply still reads.
        QTest::newRow("data missing") << "login" << QByteArray("{\"status\": false}") << "";
        QTest::newRow("empty object") << "login" << QByteArray("{}") << "status";
        QTest::newRow("status missing") << "login" << loginReply([](Obj& r, Obj&) { r.erase("status"); }) << "status";
        // Status must be a JSON boolean. Neither the text "true" nor the number 1 is converted.
        QTest::newRow("status as text") << "login" << loginReply([](Obj& r, Obj&) { r["status"] = "true"; }) << "status";
        QTest::newRow("status as 1") << "login" << loginReply([](Obj& r, Obj&) { r["status"] = 1; }) << "status";
        QTest::newRow("message a number") << "login" << loginReply([](Obj& r, Obj&) { r["message"] = 3; }) << "message";
        QTest::newRow("data a list") << "login" << loginReply([](Obj& r, Obj&) { r["data"] = boost::json::array{}; }) << "data";
        // These keys may be absent, but a present one still needs the right kind, as the row with
        // a numeric phone shows.
        QTest::newRow("optional keys missing") << "login" << loginReply([](Obj&, Obj& u) {
            for (auto key : {"phone", "image", "lang", "organizationName", "slug", "prefix", "customer"})
                u.erase(key);
        }) << "";
        QTest::newRow("id as text") << "login" << loginReply([](Obj&, Obj& u) { u["id"] = "7"; }) << "data.id";
        // 7.0 is stored as a double, so the id is refused for its kind although its value equals
        // 7.
        QTest::newRow("id as real") << "login" << loginReply([](Obj&, Obj& u) { u["id"] = 7.0; }) << "data.id";
        QTest::newRow("name null") << "login" << loginReply([](Obj&, Obj& u) { u["name"] = nullptr; }) << "data.name";
        QTest::newRow("email missing") << "login" << loginReply([](Obj&, Obj& u) { u.erase("email"); }) << "data.email";
        QTest::newRow("roles_name missing") << "login" << loginReply([](Obj&, Obj& u) { u.erase("roles_name"); }) << "data.roles_name";
        QTest::newRow("permissions missing") << "login" << loginReply([](Obj&, Obj& u) { u.erase("permissions"); }) << "data.permissions";
        QTest::newRow("roles as text") << "login" << loginReply([](Obj&, Obj& u) { u["roles"] = "administration"; }) << "data.roles";
        QTest::newRow("token missing") << "login" << loginReply([](Obj&, Obj& u) { u.erase("token"); }) << "data.token";
        QTest::newRow("phone a number") << "login" << loginReply([](Obj&, Obj& u) { u["phone"] = 5550101; }) << "data.phone";
        // Two keys are broken, and the error must name username because it is read before
        // permissions. Reordering the reads in the model would change the result of this row.
        QTest::newRow("first broken key in reading order") << "login" << loginReply([](Obj&, Obj& u) {
            u.erase("permissions");
            u["username"] = 3;
        }) << "data.username";
        // An empty object is a customer with nothing filled in, which differs from null, where
        // there is no customer.
        QTest::newRow("customer empty object") << "login" << loginReply([](Obj&, Obj& u) { u["customer"] = Obj{}; }) << "";
        QTest::newRow("customer a text") << "login" << loginReply([](Obj&, Obj& u) { u["customer"] = "x"; }) << "data.customer";
        // The phone is valid text and the city is not, so the path must reach down to the nested
        // key.
        QTest::newRow("customer city a number") << "login" << loginReply([](Obj&, Obj& u) {
            u["customer"] = Obj{{"phone", "1"}, {"city", 4}};
        }) << "data.customer.city";

        QTest::newRow("account reply") << "user" << accountReply() << "";
        QTest::newRow("account reply without data") << "user" << QByteArray("{\"status\": true}") << "";
        QTest::newRow("account data without organicationName") << "user" << accountReply([](Obj& u) { u.erase("organicationName"); }) << "";
        QTest::newRow("account data without email") << "user" << accountReply([](Obj& u) { u.erase("email"); }) << "data.email";
        QTest::newRow("account image a number") << "user" << accountReply([](Obj& u) { u["image"] = 1; }) << "data.image";
        QTest::newRow("account customer broken") << "user" << accountReply([](Obj& u) {
            u["customer"] = Obj{{"fax", true}};
        }) << "data.customer.fax";
        QTest::newRow("account status as text") << "user" << QByteArray("{\"status\": \"ok\"}") << "status";
    }
    void readsReplies()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reply);
        QFETCH(QString, brokenKey);
        const auto parsed = json::parse(reply);
        // get_object() requires that the value is an object, so a row whose bytes parse to
        // something else stops here.
        QVERIFY(parsed && parsed->is_object());

        QString error;
        const bool ok = kind == "login" ? LoginModel::fromJson(parsed->get_object(), &error).has_value()
                                        : UserModel::fromJson(parsed->get_object(), &error).has_value();
        QCOMPARE(ok, brokenKey.isEmpty());
        // The colon ends the path: an expected "data.customer" does not match an error that starts
        // with "data.customer.city:".
        if (!ok)
            QVERIFY2(error.startsWith(brokenKey + ":"), qPrintable(error));
    }

    void keepsWhatTheReplyHolds()
    {
        const auto model = LoginModel::fromJson(json::parse(loginReply([](auto&, auto& u) {
                                                    u["customer"] = boost::json::object{{"phone", "+1 777"}, {"city", "Toronto"}};
                                                    u.erase("slug");
                                                }))->as_object());
        QVERIFY(model && model->data);
        // Refers into the model, so model must stay alive for as long as user is read.
        const UserData& user = *model->data;
        QCOMPARE(model->status, true);
        QCOMPARE(model->message, std::optional<QString>("ok"));
        QCOMPARE(user.id, 7);
        QCOMPARE(user.name, "Amira");
        QCOMPARE(user.username, "amira");
        QCOMPARE(user.email, "a@x.example");
        QCOMPARE(user.phone, std::optional<QString>("+1 555"));
        QCOMPARE(user.lang, std::optional<QString>("ar"));
        QCOMPARE(user.token, "t-1");
        // Permissions and role names are compared through their serialized text, which checks
        // order and element kind at once: numbers stay unquoted.
        QCOMPARE(json::serialize(user.permissions), "[1010,8010]");
        QCOMPARE(json::serialize(user.rolesName), "[\"Administrator\"]");
        // The slug was erased by the edit, while the untouched prefix must still be read.
        QVERIFY(!user.slug);
        QCOMPARE(user.prefix, std::optional<QString>("DS"));
        QVERIFY(user.customer);
        QCOMPARE(user.customer->phone, std::optional<QString>("+1 777"));

        const auto bare = LoginModel::fromJson(
            json::parse(loginReply([](auto&, auto& u) { u["customer"] = boost::json::object{}; }))->as_object());
        QVERIFY(bare && bare->data && bare->data->customer);
        QVERIFY(!bare->data->customer->phone);

        // A null data and a missing message both end as unset optionals.
        const auto noUser = LoginModel::fromJson(json::parse(QByteArray("{\"status\": true, \"data\": null}"))->as_object());
        QVERIFY(noUser && !noUser->data && !noUser->message);
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestSignInRecords)
#include "tst_signin_records.moc"
