#pragma once
// Small helpers shared by the endpoint sets: the usual refusals, the signed-in caller, and record fields
// read as text.

#include "devserver.h"

#include <QRegularExpression>

#include <utility>

namespace devserver::support {

// Whether a model name from a request can name a collection (letters, digits and "_", 64 at most).
inline bool plausibleModel(const QString& model)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return name.match(model).hasMatch();
}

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
inline const boost::json::object* caller(Store& store, const Request& request)
{
    const boost::json::object* user = store.userByToken(request.bearerToken());
    const auto* data = user ? user->if_contains("data") : nullptr;
    return data ? data->if_object() : nullptr;
}

inline const boost::json::object* caller(Server& server, const Request& request)
{
    return caller(server.store(), request);
}

// A handler that answers 401 unless the bearer token belongs to a user; the handler gets the request and
// that user's sign-in "data".
template <typename Handler>
Server::Handler signedIn(Store& store, Handler handler)
{
    return [&store, handler = std::move(handler)](const Request& request) -> Response {
        const boost::json::object* user = caller(store, request);
        return user ? handler(request, *user) : unauthenticated();
    };
}

template <typename Handler>
Server::Handler signedIn(Server& server, Handler handler)
{
    return signedIn(server.store(), std::move(handler));
}

// The request body when it is a JSON object.
inline std::optional<boost::json::object> jsonObjectBody(const Request& request)
{
    auto body = request.json();
    if (!body || !body->is_object())
        return std::nullopt;
    return std::move(body->get_object());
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

// A field of a record as text; empty when it is missing or neither a string nor a whole number.
inline QString field(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    return value ? qtext(*value) : QString();
}

// Whether a user's sign-in "data" lists the role "Customer".
inline bool isCustomer(const boost::json::object& user)
{
    if (const auto* roles = user.if_contains("roles_name"); roles && roles->is_array())
        for (const auto& role : roles->get_array())
            if (const auto* name = role.if_string(); name && *name == "Customer")
                return true;
    return false;
}

// A one-page PDF document that shows the line of text.
QByteArray pdfDocument(const QString& line);

} // namespace devserver::support
