/*
 * Sends one GET per lookup and turns the reply into a choice list and, for an object reply, a name
 * map. load() serves all lookups, with the flags of the Member value choosing its branches. A
 * failure travels as text in Outcome::error, and ok() only tests that text, so each failing branch
 * has to set it. loadCatching() wraps load() and passes on just the list.
 */
#include "modules/ticket/ticket_lookups.h"

#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "shared/local/cache_helper.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

boost::json::array choiceList(const boost::json::object& lookup, bool cleansIds)
{
    boost::json::array items;
    items.reserve(lookup.size());
    // A boost::json::object iterates in insertion order, which keeps the choices in the order of
    // the reply.
    for (const auto& [key, value] : lookup) {
        const QString id = QString::fromUtf8(key.data(), qsizetype(key.size()));
        items.push_back(boost::json::object{{"id", (cleansIds ? TicketLookups::cleanId(id) : id).toStdString()}, {"name", value}});
    }
    return items;
}

} // namespace

QCoro::Task<TicketLookups::Outcome> TicketLookups::load(QString baseUrl, Member member)
{
    Outcome outcome;
    const QString token = api::storedToken();
    net::HttpRequest request("GET", QUrl(baseUrl + QString::fromLatin1(member.path)));
    request.bearer(token).header("Accept", "application/json").withTimeout(timeout);
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (member.printsBody && response.hasStatus())
        qCDebug(lcTickets).noquote() << QString::fromUtf8(response.body);
    // refused stays false here, so a caller can tell a missing answer from a refusal. The fallback
    // text matters: an empty error would make ok() true.
    if (!response.hasStatus()) {
        outcome.error = response.errorText.isEmpty() ? QStringLiteral("No answer") : response.errorText;
        co_return outcome;
    }
    if (response.status != 200) {
        outcome.refused = true;
        outcome.error = QString::fromLatin1(member.failure);
        co_return outcome;
    }
    const auto reply = response.json();
    // Points into reply, or is null when there is no JSON or, after unwrapping, no "data".
    const boost::json::value* read = reply ? &*reply : nullptr;
    if (read && member.wrapped) {
        const auto* object = read->if_object();
        read = object ? object->if_contains("data") : nullptr;
    }
    if (read && read->is_object()) {
        outcome.names = read->get_object();
        // Cleaning touches the choice list only: a key " 5 " becomes the id "5" in items and stays
        // " 5 " in names. An empty object is a success with no choices.
        outcome.items = choiceList(outcome.names, member.cleansIds);
    } else if (read && read->is_array() && member.acceptsList) {
        for (const auto& element : read->get_array()) {
            const auto* object = element.if_object();
            const auto* id = object ? object->if_contains("id") : nullptr;
            const auto* name = object ? object->if_contains("name") : nullptr;
            // An element that is no object or lacks a key still gives an item, with null for what
            // is missing.
            outcome.items.push_back(boost::json::object{{"id", id ? *id : nullptr}, {"name", name ? *name : nullptr}});
        }
    } else if (member.acceptsList && read) {
        outcome.error = QStringLiteral("Unexpected response format");
    } else {
        outcome.error = reply ? QStringLiteral("The reply holds no list") : QStringLiteral("The reply is not JSON");
    }
    co_return outcome;
}

QCoro::Task<std::optional<boost::json::array>> TicketLookups::loadCatching(QString baseUrl, Member member)
{
    Outcome outcome = co_await load(std::move(baseUrl), member);
    if (!outcome.ok()) {
        qCDebug(lcTickets).noquote() << QStringLiteral("Error fetching %1: %2").arg(QString::fromLatin1(member.noun), outcome.error);
        co_return std::nullopt;
    }
    co_return std::move(outcome.items);
}

QString TicketLookups::cleanId(const QString& key)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = key.trimmed();
    // " 5 " splits into one part and gives "5"; " on site " splits into two and is returned with
    // its outer blanks.
    return trimmed.split(blanks).size() == 1 ? trimmed : key;
}

QString TicketLookups::nameOf(const boost::json::object& names, const QString& id)
{
    const auto* name = names.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("N/A");
}
