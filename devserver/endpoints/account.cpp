// The account calls of the signed-in user: "logout", "deleteUser", "updateLang", "upload-image" and
// "updateUserProfile?id=", and the paged record list "index?page=&model=&result_number=" that the FAQ
// page reads.

#include "multipart.h"
#include "write_support.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using namespace devserver;
using namespace devserver::support;

// The users entry ({"username", "password", "data"}) that the bearer token belongs to.
boost::json::object* callerEntry(Server& server, const Request& request)
{
    const QString token = request.bearerToken();
    // An absent token ends here, so a users entry whose stored token is empty text can't match a
    // request that carries none.
    if (token.isEmpty())
        return nullptr;
    // The pointer handed back points into the store's users array, so it holds only until that
    // array gains or loses an entry. Entries without an object under "data", or without a "token"
    // in it, are passed over.
    for (auto& entry : server.store().users()) {
        auto* object = entry.if_object();
        auto* data = object ? object->if_contains("data") : nullptr;
        auto* user = data ? data->if_object() : nullptr;
        if (user && user->contains("token") && qtext(user->at("token")) == token)
            return object;
    }
    return nullptr;
}

// Takes only entries that callerEntry() returned: that search has already found "data" to be an
// object, while at() and as_object() throw for anything else.
boost::json::object& dataOf(boost::json::object& entry)
{
    return entry.at("data").as_object();
}

// The user as the account replies carry it.
boost::json::object userReply(const boost::json::object& user)
{
    boost::json::object out;
    // A field the user lacks goes out as null, so the reply has the same keys for every user.
    for (const char* key : {"id", "name", "username", "email", "phone", "image", "roles"})
        out[key] = user.contains(key) ? user.at(key) : boost::json::value(nullptr);
    // Covers both missing roles, which the loop has just set to null, and roles stored as
    // something other than a list.
    if (!out["roles"].is_array())
        out["roles"] = boost::json::array();
    // The wire key of the organisation's name in these replies is spelt this way.
    out["organicationName"] = user.contains("organizationName") ? user.at("organizationName") : boost::json::value(nullptr);
    return out;
}

Response refused(int status, const char* message)
{
    return Response::json(status, boost::json::object{{"status", false}, {"message", message}, {"data", nullptr}});
}

Response logout(Server& server, const Request& request)
{
    // Only checks that the token belongs to a user; the store stays as it is, so the token goes on
    // matching its entry.
    if (!callerEntry(server, request))
        return unauthenticated();
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Logged out successfully"}});
}

Response deleteUser(Server& server, const Request& request)
{
    boost::json::object* entry = callerEntry(server, request);
    if (!entry)
        return unauthenticated();
    const auto body = request.json();
    const auto* object = body ? body->if_object() : nullptr;
    const auto* id = object ? object->if_contains("id") : nullptr;
    if (!id || id->is_null())
        return refused(422, "The id field is required.");
    // A copy, because the reply is built from it after the entry has been erased.
    const boost::json::object user = dataOf(*entry);
    if (qtext(*id) != qtext(user.at("id")))
        return refused(403, "You may delete only your own account.");
    auto& users = server.store().users();
    for (auto it = users.begin(); it != users.end(); ++it) {
        // The entry is recognised by its address, not by its content. Erasing moves the later
        // users down, so neither `entry` nor the iterator may be used afterwards; hence the break.
        if (it->if_object() == entry) {
            users.erase(it);
            break;
        }
    }
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Account deleted"}, {"data", userReply(user)}});
}

Response updateLang(Server& server, const Request& request)
{
    boost::json::object* entry = callerEntry(server, request);
    if (!entry)
        return unauthenticated();
    const auto body = request.json();
    const auto* object = body ? body->if_object() : nullptr;
    // A body that isn't a JSON object, or has no "lang", leaves this empty, and the check below
    // refuses it like an unknown language.
    const QString lang = object && object->contains("lang") ? qtext(object->at("lang")) : QString();
    if (lang != QLatin1String("en") && lang != QLatin1String("ar"))
        return refused(422, "The selected lang is invalid.");
    dataOf(*entry)["lang"] = lang.toStdString();
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Language updated"}});
}

class UploadedImages {
public:
    // Keeps the bytes under a fresh path ("users/uploads/<n>-<name>") and serves them below "storage/"
    // once the current request has been answered.
    QString store(Server& server, const QByteArray& fileName, QByteArray bytes)
    {
        // Only the last part of the client's file name is kept, and each character outside the set
        // becomes one underscore: "a/b/my photo.png" gives "my_photo.png". The name ends up in a
        // route path and in the reply.
        QString name = QFileInfo(QString::fromUtf8(fileName)).fileName();
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
        // Reached when the upload has no file name or one that ends in "/".
        if (name.isEmpty())
            name = QStringLiteral("image");
        // The counter keeps two uploads of the same name apart: the first becomes
        // "users/uploads/1-my_photo.png", the next "users/uploads/2-my_photo.png".
        const QString path = QStringLiteral("users/uploads/%1-%2").arg(QString::number(++counter_), name);
        // The call waits for the server's event loop, so the route table isn't changed from within
        // a handler that was itself registered there. With the server as context object, the call
        // is dropped if the server is destroyed first.
        QMetaObject::invokeMethod(
            &server,
            [&server, path, bytes = std::move(bytes)] {
                // The handler owns the bytes, so the image stays available as long as its route.
                // The returned path lacks the "storage/" prefix that the route has.
                server.route("GET", QStringLiteral("storage/") + path,
                             [bytes](const Request&) { return Response::text(200, bytes, "application/octet-stream"); });
            },
            Qt::QueuedConnection);
        return path;
    }

private:
    int counter_ = 0;
};

Response uploadImage(Server& server, UploadedImages& images, const Request& request)
{
    if (!callerEntry(server, request))
        return unauthenticated();
    for (const multipart::Part& part : multipart::parts(request)) {
        // The first part named "image" decides the answer, even when it is empty; parts before it
        // are ignored.
        if (part.name != "image")
            continue;
        if (part.body.isEmpty())
            return refused(422, "The image field is required.");
        const QString path = images.store(server, part.fileName, part.body);
        return Response::json(200, boost::json::object{{"status", true}, {"imageUrl", path.toStdString()}});
    }
    return refused(422, "The image field is required.");
}

Response updateUserProfile(Server& server, const Request& request)
{
    boost::json::object* entry = callerEntry(server, request);
    if (!entry)
        return unauthenticated();
    // Refers into the entry, so it must not be used once a key has been written to the entry
    // itself.
    boost::json::object& user = dataOf(*entry);
    if (request.query.queryItemValue(QStringLiteral("id")) != qtext(user.at("id")))
        return refused(403, "You may change only your own profile.");

    const QUrlQuery form = request.form();
    // Tells a field that wasn't sent (none) from one sent empty, because the optional fields below
    // are checked and stored only when sent.
    auto field = [&form](const char* key) -> std::optional<QString> {
        if (!form.hasQueryItem(QLatin1String(key)))
            return std::nullopt;
        return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const auto name = field("name");
    const auto email = field("email");
    const auto username = field("username");
    const auto password = field("password");
    if (!name || name->trimmed().isEmpty())
        return refused(422, "The name field is required.");
    static const QRegularExpression emailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!email || !emailShape.match(*email).hasMatch())
        return refused(422, "The email must be a valid email address.");
    if (username) {
        const boost::json::object* holder = server.store().user(*username);
        if (username->trimmed().isEmpty())
            return refused(422, "The username field is required.");
        // Finding the caller's own entry is fine, so a form that sends the unchanged username back
        // is accepted.
        if (holder && holder != entry)
            return refused(422, "The username has already been taken.");
    }
    if (password && password->size() < 6)
        return refused(422, "The password must be at least 6 characters.");

    // Writing starts only after every check has passed, so a refused request changes nothing.
    // Fields not sent keep their values. The password is left out here because it belongs to the
    // entry, not to "data"; the username is kept in both.
    for (const char* key : {"name", "phone", "email", "username", "image"})
        if (const auto value = field(key))
            user[key] = value->toStdString();
    const boost::json::object reply = userReply(user);
    // (Writing to the entry may move its "data", which `user` refers to: it comes last.)
    if (username)
        (*entry)["username"] = username->toStdString();
    if (password)
        (*entry)["password"] = password->toStdString();
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Profile updated"}, {"data", reply}});
}

// One page of a model's records, newest numbering kept: {"data": {"current_page", "data", "last_page",
// "per_page", "total"}}.
Response index(Server& server, const Request& request)
{
    if (!caller(server, request))
        return unauthenticated();
    const QString model = request.query.queryItemValue(QStringLiteral("model"));
    if (model.isEmpty() || !server.store().hasModel(model))
        return notFound();
    // A missing or unreadable page number converts to 0 and is raised to 1.
    const std::int64_t page = std::max<std::int64_t>(1, request.query.queryItemValue(QStringLiteral("page")).toLongLong());
    std::int64_t perPage = request.query.queryItemValue(QStringLiteral("result_number")).toLongLong();
    if (perPage <= 0)
        perPage = 10;
    const auto& records = server.store().records(model);
    const auto total = std::int64_t(records.size());
    boost::json::array rows;
    // With 23 records and 10 per page, page 3 takes indexes 20 to 22; page 4 would start at 30, so
    // it gives an empty list rather than an error.
    for (std::int64_t i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        rows.push_back(records[std::size_t(i)]);
    // Rounds up: 23 records at 10 per page give 32 / 10 = 3, and 20 give 29 / 10 = 2. An empty
    // model still reports one page.
    const std::int64_t lastPage = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    return Response::json(
        200,
        boost::json::object{
            {"status", true},
            {"data",
             boost::json::object{
                 {"current_page", page}, {"data", std::move(rows)}, {"last_page", lastPage}, {"per_page", perPage}, {"total", total}}}});
}

const EndpointSet account([](Server& server) {
    // One object per server, so each server numbers its uploads from 1. The upload handler shares
    // ownership, which keeps the counter alive after this installer returns.
    auto images = std::make_shared<UploadedImages>();
    server.route("POST", "api/logout", [&server](const Request& request) { return logout(server, request); });
    server.route("POST", "api/deleteUser", [&server](const Request& request) { return deleteUser(server, request); });
    server.route("POST", "api/updateLang", [&server](const Request& request) { return updateLang(server, request); });
    server.route("POST", "api/upload-image", [&server, images](const Request& request) { return uploadImage(server, *images, request); });
    server.route("POST", "api/updateUserProfile", [&server](const Request& request) { return updateUserProfile(server, request); });
    server.route("GET", "api/index", [&server](const Request& request) { return index(server, request); });
});

} // namespace
