/*
 * Turns server lookup objects and raw lead values into the texts and addresses the lead screens
 * show. fetchObject makes the one GET round trip, and fetchLeadStates is the same call with a
 * fixed endpoint. Callers keep the returned object and hand it back to ownerNames or stateName, so
 * nothing is cached here.
 */
#include "modules/leads/lead_lookups.h"

#include "Api/get_list_api.h"
#include "core/http.h"
#include "core/json.h"

#include <QDebug>

namespace leads {

QCoro::Task<boost::json::object> fetchLeadStates(QString token)
{
    return fetchObject(QStringLiteral("getLeadsStatus"), std::move(token));
}

QCoro::Task<boost::json::object> fetchObject(QString endpoint, QString token)
{
    net::HttpRequest request("GET", net::endpoint(GetListApi::url(), endpoint));
    request.bearer(token).header("Accept", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));
    boost::json::object states;
    if (response.isStatus(200)) {
        // A reply with status 200 whose body is not an object leaves the result empty, just as
        // another status does.
        if (auto json = response.json(); json && json->is_object())
            states = std::move(json->get_object());
    }
    co_return states;
}

bool ownersAreEmployees(const QString& assignType)
{
    return assignType == QLatin1String("0");
}

QStringList ownerNames(const boost::json::object& source, const boost::json::array& ownerIds)
{
    QStringList ids;
    for (const auto& id : ownerIds)
        if (id.is_string())
            ids.append(json::textOf(id));
    QStringList names;
    // Walking the source rather than the owner ids gives each name once, even for a repeated id.
    // With {"3": "Ann", "7": "Bob"} and the owners ["7", 3, "9"], the result is just "Bob".
    for (const auto& member : source) {
        const QString id = QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
        if (ids.contains(id))
            names.append(json::textOf(member.value()));
    }
    return names;
}

QString assignTypeName(const QString& assignType)
{
    if (assignType.isEmpty())
        return QStringLiteral("N/A");
    if (assignType == QLatin1String("0"))
        return QStringLiteral("Employee");
    if (assignType == QLatin1String("10"))
        return QStringLiteral("Team");
    return QStringLiteral("Unknown (") + assignType + u')';
}

QString fileName(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so mid(0) returns the whole text; "a/b.pdf" gives index
    // 1 and "b.pdf".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QUrl storedFileAddress(const QString& storageUrl, const QString& path)
{
    const QUrl base(storageUrl);
    const QUrl address(storageUrl + u'/' + path, QUrl::TolerantMode);
    // Only addresses below the storage address: no other host, no climbing out of it.
    if (!address.isValid() || address.host() != base.host() || address.scheme() != base.scheme() || address.port() != base.port() ||
        path.contains(QLatin1String("..")))
        return {};
    // A refused path came back as an empty QUrl, so callers test isValid() before opening the
    // result.
    return address;
}

QString stateName(const boost::json::object& states, const QString& id)
{
    const auto* name = states.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("N/A");
}

} // namespace leads
