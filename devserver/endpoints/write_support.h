#pragma once
// Small helpers shared by the write, filter, lookup, fax and schedule endpoints.

#include "devserver.h"

#include <QRegularExpression>

namespace devserver::support {

inline Response unauthenticated()
{
    return Response::json(401, boost::json::object{{"message", "Unauthenticated."}});
}

inline Response invalid(const char* message)
{
    return Response::json(422, boost::json::object{{"message", message}});
}

inline Response notFound()
{
    return Response::json(404, boost::json::object{{"message", "Not found"}});
}

// The sign-in "data" of the user that the bearer token belongs to; null when nobody does.
inline const boost::json::object* caller(Server& server, const Request& request)
{
    const boost::json::object* user = server.store().userByToken(request.bearerToken());
    return user ? user->at("data").if_object() : nullptr;
}

inline std::int64_t callerId(const boost::json::object& user)
{
    const auto* id = user.if_contains("id");
    return id && id->is_int64() ? id->get_int64() : 0;
}

inline QString qtext(const boost::json::value& value)
{
    if (const auto* s = value.if_string())
        return QString::fromUtf8(s->data(), qsizetype(s->size()));
    if (value.is_int64())
        return QString::number(value.get_int64());
    if (value.is_uint64())
        return QString::number(value.get_uint64());
    return {};
}

} // namespace devserver::support
