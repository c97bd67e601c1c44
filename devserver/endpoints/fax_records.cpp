// Fax conversations ("FaxGroup") and fax messages ("FaxMsg"): "newFax" opens a conversation with its
// first message, "newFaxMsg" adds a message to one. A conversation carries its messages newest first,
// its latest message, its client (looked up by the remote number among customers, leads and vendors)
// and its owner. A message's "preview" is the absolute address of its document under "storage/"; seeded
// previews are written relative to the server and made absolute once its port is known.

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;

constexpr int outgoing = 2;
constexpr int queued = 5; // sending status: handed to the line
// Given to a conversation when "newFax" creates it; "newFaxMsg" passes no status to its edit.
constexpr int statusNew = 10;

// Turns a server-relative path into a full address. Empty and already absolute values come back
// unchanged, so applying it twice to the same preview has no further effect.
QString absolute(const Server& server, const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    // The two parts are joined as they stand, so a path such as "storage/fax/1-a.pdf" counts on
    // the base address ending in a slash.
    return server.baseUrl() + path;
}

// Rewrites the preview in place. A value that is not an object, or has no text preview, is left
// alone, which lets callers pass a null "latest_message" without checking it.
void absolutePreview(const Server& server, boost::json::value& message)
{
    auto* object = message.if_object();
    auto* preview = object ? object->if_contains("preview") : nullptr;
    if (preview && preview->is_string())
        *preview = absolute(server, qtext(*preview)).toStdString();
}

// A message can be held in three places: as its conversation's latest message, in that
// conversation's list and as a record of its own. These are separate values, so each is rewritten
// by itself.
void absolutePreviews(Server& server)
{
    for (auto& entry : server.store().records(QStringLiteral("FaxGroup"))) {
        auto* group = entry.if_object();
        if (!group)
            continue;
        if (auto* latest = group->if_contains("latest_message"))
            absolutePreview(server, *latest);
        if (auto* messages = group->if_contains("messages"); messages && messages->is_array())
            for (auto& message : messages->get_array())
                absolutePreview(server, message);
    }
    // The standalone records are not touched by the loop over the conversations above, so they
    // need their own pass.
    for (auto& message : server.store().records(QStringLiteral("FaxMsg")))
        absolutePreview(server, message);
}

// {"id", "name"} of the first customer, lead or vendor whose fax or phone is the number; null when none.
boost::json::value clientOf(Server& server, const QString& number)
{
    // The order of the models decides who wins when a number is shared: a customer comes before a
    // lead, and a lead before a vendor. An empty number matches nobody; without that check it
    // would match the first record lacking a fax or a phone.
    for (const char* model : {"Customer", "Lead", "Vendor"})
        for (const auto& entry : server.store().records(QString::fromLatin1(model)))
            if (const auto* record = entry.if_object();
                record && !number.isEmpty() && (field(*record, "fax") == number || field(*record, "phone") == number))
                return boost::json::object{{"id", record->at("id")}, {"name", record->if_contains("name") ? record->at("name") : nullptr}};
    return nullptr;
}

// Stores a new outgoing message of the conversation and answers it.
boost::json::object newMessage(Server& server, const boost::json::value& groupId, const QString& faxPath)
{
    // The preview is made absolute at once, since a request can only arrive when the server is
    // already listening. The group id is passed as a JSON value and so keeps the type it has in
    // the conversation.
    return server.store().create(QStringLiteral("FaxMsg"),
                                 {{"faxgroups_id", groupId},
                                  {"direction", outgoing},
                                  {"sending_status", queued},
                                  {"fax_path", faxPath.toStdString()},
                                  {"preview", absolute(server, QStringLiteral("storage/") + faxPath).toStdString()},
                                  {"latest_note", nullptr}});
}

} // namespace

static devserver::EndpointSet faxRecords([](devserver::Server& server) {
    // The base address needs the port, so the seeded previews wait for the listening signal.
    // Naming the server as context ends the connection together with it.
    QObject::connect(&server, &Server::listening, &server, [&server] { absolutePreviews(server); });

    server.route("POST", "api/newFax", signedIn(server, [&server](const Request& request, const boost::json::object& user) {
                     auto body = jsonObjectBody(request);
                     // These two fields are required; "local" and "remote_fax_source" may be
                     // missing.
                     if (!body || field(*body, "remote").isEmpty() || field(*body, "fax_path").isEmpty())
                         return invalid("The remote number and the document are required.");
                     const QString remote = field(*body, "remote");
                     // The caller becomes both the owner, as id and name, and the assignee, as a
                     // bare id.
                     boost::json::object owner{{"id", callerId(user)}, {"name", user.if_contains("name") ? user.at("name") : nullptr}};
                     // The conversation is created first, with no messages, because the message
                     // must carry its id. Using [] on the body adds a null for a missing key, so
                     // an absent "local" is stored as null instead of raising an error.
                     const boost::json::object group = server.store().create(QStringLiteral("FaxGroup"),
                                                                             {{"remote", (*body)["remote"]},
                                                                              {"local", (*body)["local"]},
                                                                              {"remote_fax_source", (*body)["remote_fax_source"]},
                                                                              {"client", clientOf(server, remote)},
                                                                              {"status", statusNew},
                                                                              {"assigned_to", callerId(user)},
                                                                              {"owner", std::move(owner)},
                                                                              {"latest_message", nullptr},
                                                                              {"messages", boost::json::array()}});
                     // Both this message and the group above are held as copies, so later changes
                     // in the store do not alter them.
                     const boost::json::object message = newMessage(server, group.at("id"), field(*body, "fax_path"));
                     // The second step fills in what the create had to leave open: the same
                     // message becomes the latest one and the sole entry of the list. The edit
                     // hands back the stored conversation, which is what the caller gets.
                     const boost::json::object* stored = server.store().edit(
                         QStringLiteral("FaxGroup"), field(group, "id"),
                         {{"latest_message", message}, {"messages", boost::json::array{message}}});
                     return Response::json(200, boost::json::object{{"status", true}, {"data", *stored}});
                 }));

    server.route(
        "POST", "api/newFaxMsg", signedIn(server, [&server](const Request& request, const boost::json::object&) {
            auto body = jsonObjectBody(request);
            if (!body || field(*body, "fax_path").isEmpty())
                return invalid("The document is required.");
            const QString groupId = field(*body, "faxgroups_id");
            // The conversation must exist before a message is made, so an unknown id leaves no
            // stray message in the store.
            const boost::json::object* group = server.store().find(QStringLiteral("FaxGroup"), groupId);
            if (!group)
                return notFound();
            const boost::json::object message = newMessage(server, group->at("id"), field(*body, "fax_path"));
            // Starting with the new message and appending the earlier ones keeps the list newest
            // first: adding 3 to [2, 1] gives [3, 2, 1].
            boost::json::array messages{message};
            if (const auto* earlier = group->if_contains("messages"); earlier && earlier->is_array())
                for (const auto& entry : earlier->get_array())
                    messages.push_back(entry);
            // The list is handed over whole, with the earlier messages copied in, because it takes
            // the place of the stored one. The latest message is set in the same edit so that it
            // stays equal to the first entry.
            server.store().edit(QStringLiteral("FaxGroup"), groupId, {{"latest_message", message}, {"messages", std::move(messages)}});
            // The answer holds just the new message, while "newFax" answers the whole
            // conversation.
            return Response::json(200, boost::json::object{{"status", true}, {"data", message}});
        }));
});
