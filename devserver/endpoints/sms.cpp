// The SMS conversations ("Chatgroup") and the lookups of the fax list and the new-SMS form.
// "sendMessageFromApp" adds a message ("msg" stored base64url-encoded, as the server sends every
// message text) to the conversation named by "chatgroups_id", else to the conversation of the same
// client and organisation phones, else to a new one; "markAsRead" clears a conversation's unread count.
// A seeded conversation may carry "chatmsgs_batch" {"count", "start", "step_minutes", "text"}, which is
// expanded into that many messages when the server starts.

#include "write_support.h"

#include <QDateTime>

namespace {

using namespace devserver;
using namespace devserver::support;
using boost::json::object;

// Serves the SMS screens from the conversations in the store. Seeded batches are turned into
// ordinary messages before the routes are registered, so the handlers deal with one message
// format. Sending finds or creates a conversation, appends to a copy of its messages and writes
// that back together with the two summary fields, which must agree with the newest message. The
// phone lookups are built from the store's records on each request.
const QString chatgroup = QStringLiteral("Chatgroup");
constexpr int deliverySent = 30;

std::string base64Url(const QString& text)
{
    // The trailing padding stays: "Hi" becomes "SGk=".
    return text.toUtf8().toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

void expandBatches(Store& store)
{
    // The entries are changed in place through this reference.
    for (auto& entry : store.records(chatgroup)) {
        auto* group = entry.if_object();
        const auto* batch = group ? group->if_contains("chatmsgs_batch") : nullptr;
        if (!batch || !batch->is_object())
            continue;
        // The plan lives inside the group, and adding fields to the group can move its members.
        // Everything needed is therefore copied out before the first write to the group.
        const object& plan = batch->get_object();
        // A missing count or one that is not a whole number becomes 0, which leaves the
        // conversation with an empty message list.
        const auto count = plan.if_contains("count") && plan.at("count").is_int64() ? plan.at("count").get_int64() : 0;
        const auto step = plan.if_contains("step_minutes") && plan.at("step_minutes").is_int64() ? plan.at("step_minutes").get_int64() : 1;
        QDateTime at = QDateTime::fromString(field(plan, "start"), Qt::ISODate);
        const QString text = field(plan, "text");
        boost::json::array messages;
        messages.reserve(std::size_t(count));
        // Numbering starts at 1 and the first message gets the start time itself. With count 3,
        // step 5 and a start of 10:00 the messages fall at 10:00, 10:05 and 10:10. Even numbers
        // get the same status and "by" value as messages from sendMessage, odd ones get 0 and 1.
        for (std::int64_t i = 1; i <= count; ++i, at = at.addSecs(step * 60))
            messages.emplace_back(object{{"msg", base64Url(text + QLatin1Char(' ') + QString::number(i))},
                                         {"msg_status", i % 2 ? 0 : deliverySent},
                                         {"created_at", Store::timeText(at).toStdString()},
                                         {"by", i % 2}});
        // The summaries copy the last message, so they must be set before the list is moved into
        // the group. An empty batch leaves the existing summaries alone.
        if (!messages.empty()) {
            const object& last = messages.back().get_object();
            (*group)["latest_chatmsg"] = object{
                {"msg", last.at("msg")}, {"sender_name", (*group)["client_name"]}, {"created_at", last.at("created_at")}};
            (*group)["last_message"] = object{{"created_at", last.at("created_at")}};
        }
        (*group)["chatmsgs"] = std::move(messages);
        // Once the key is gone, a second pass would skip this conversation instead of replacing
        // its messages.
        group->erase("chatmsgs_batch");
    }
}

// id -> label of every record of a model with a phone: the phone, and the name with the phone.
object phonesOf(Server& server, const QString& model)
{
    object out;
    // The phone itself is the key, so when two records share a number the later one's label
    // remains. A label reads like "Ann (+1 416 555 0100)".
    for (const auto& entry : server.store().records(model)) {
        const auto* record = entry.if_object();
        const QString phone = record ? field(*record, "phone") : QString();
        if (!phone.isEmpty())
            out[phone.toStdString()] = (field(*record, "name") + QStringLiteral(" (") + phone + QLatin1Char(')')).toStdString();
    }
    return out;
}

QString nameOfPhone(Server& server, const QString& phone)
{
    // The order decides when a number occurs in several models: a customer's name wins over a
    // lead's, and a lead's over a vendor's.
    for (const char* model : {"Customer", "Lead", "Vendor"})
        for (const auto& entry : server.store().records(QString::fromLatin1(model)))
            if (const auto* record = entry.if_object(); record && field(*record, "phone") == phone)
                return field(*record, "name");
    return {};
}

Response sendMessage(Server& server, const Request& request, const object& user)
{
    const auto body = jsonObjectBody(request);
    if (!body)
        return invalid("The given data was invalid.");
    // Here "from" is the client's phone and "to" the organisation's, as the search below compares
    // them.
    const QString from = field(*body, "from");
    const QString to = field(*body, "to");
    const QString text = field(*body, "msg");
    if (from.isEmpty() || to.isEmpty() || text.isEmpty())
        return invalid("The from, to and msg fields are required.");

    const object* group = nullptr;
    // An id that finds nothing answers 404 and does not fall back to the phones, so no
    // conversation is created for it.
    if (body->contains("chatgroups_id")) {
        group = server.store().find(chatgroup, field(*body, "chatgroups_id"));
        if (!group)
            return notFound();
    } else {
        // The loop runs to the end, so the last conversation with this pair of phones is used when
        // there are several.
        for (const auto& entry : server.store().records(chatgroup))
            if (const auto* g = entry.if_object(); g && field(*g, "client_phone") == from && field(*g, "org_phone") == to)
                group = g;
    }
    if (!group) {
        object fresh{{"client_phone", from.toStdString()},
                     {"org_phone", to.toStdString()},
                     {"status", 0},
                     {"unread_count", 0},
                     {"chatmsgs", boost::json::array()}};
        // The name is looked up only for a new conversation, and the field is left out when no
        // record has that phone or its name is empty.
        if (const QString name = nameOfPhone(server, from); !name.isEmpty())
            fresh["client_name"] = name.toStdString();
        group = &server.store().create(chatgroup, std::move(fresh));
    }
    const QString id = field(*group, "id");
    const std::string at = Store::timeText(server.store().stamp()).toStdString();
    object message{{"msg", base64Url(text)}, {"msg_status", deliverySent}, {"created_at", at}, {"by", 0}};
    // Starts empty when the conversation has no message list, so the new message becomes its
    // first.
    boost::json::array messages;
    if (const auto* earlier = group->if_contains("chatmsgs"); earlier && earlier->is_array())
        messages = earlier->get_array();
    // Added as a copy, because the summary below still reads the encoded text from message.
    messages.push_back(message);
    const auto* sender = user.if_contains("name");
    // The list and both summaries go into one edit with the same time text. The unread count is
    // not part of it, so sending leaves it as it was.
    const object* stored = server.store().edit(
        chatgroup, id,
        {{"chatmsgs", std::move(messages)},
         {"latest_chatmsg", object{{"msg", message.at("msg")}, {"sender_name", sender ? *sender : nullptr}, {"created_at", at}}},
         {"last_message", object{{"created_at", at}}}});
    return Response::json(200, object{{"status", true}, {"message", "Message sent"}, {"data", *stored}});
}

} // namespace

static devserver::EndpointSet smsEndpoints([](devserver::Server& server) {
    // Must come before any request is answered, since the handlers only read "chatmsgs" and know
    // nothing of batches.
    expandBatches(server.store());

    server.route(
        "GET", "api/getFaxState", signedIn(server, [](const Request&, const object&) {
            return Response::json(200, object{{"data", object{{"10", "New"}, {"20", "Active"}, {"30", "Finished"}, {"40", "Spam"}}}});
        }));
    server.route("GET", "api/getOrgPhones", signedIn(server, [](const Request&, const object&) {
                     // Same form as phonesOf returns: the phone as key, and a label that repeats
                     // it.
                     return Response::json(
                         200, object{{"+1 416 555 0100", "Main line (+1 416 555 0100)"}, {"+1 905 555 0101", "Support (+1 905 555 0101)"}});
                 }));
    server.route("GET", "api/getPhoneCustomers", signedIn(server, [&server](const Request&, const object&) {
                     return Response::json(200, phonesOf(server, QStringLiteral("Customer")));
                 }));
    server.route("GET", "api/getPhoneLeads", signedIn(server, [&server](const Request&, const object&) {
                     return Response::json(200, phonesOf(server, QStringLiteral("Lead")));
                 }));
    server.route("POST", "api/sendMessageFromApp",
                 signedIn(server, [&server](const Request& request, const object& user) { return sendMessage(server, request, user); }));
    server.route("POST", "api/markAsRead", signedIn(server, [&server](const Request& request, const object&) {
                     const auto body = jsonObjectBody(request);
                     // A missing body, a body that is not an object and a missing id all end as an
                     // empty id, and so in the same 422.
                     const QString id = body ? field(*body, "chatgroups_id") : QString();
                     if (id.isEmpty())
                         return invalid("The chatgroups_id field is required.");
                     const object* stored = server.store().edit(chatgroup, id, {{"unread_count", 0}});
                     if (!stored)
                         return notFound();
                     return Response::json(200, object{{"status", true}, {"message", "Marked as read"}});
                 }));
});
