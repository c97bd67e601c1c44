#pragma once
// What the generic write, lookup, saved-filter, fax and schedule calls share: the tenant's API address
// read from the preferences at each call, query values that cannot change the query, and a JSON
// decoder that says why a body is not JSON.

#include "Api/write_outcome.h"
#include "core/json.h"

#include <QString>
#include <QUrl>

#include <initializer_list>
#include <optional>
#include <utility>

namespace net {
struct HttpResponse;
}

namespace api {

// The tenant's API base, the preference "link" followed by "api/". Without a stored link the base has no
// scheme and every address built on it is refused before anything is sent.
QString baseUrl();

// baseUrl() + path + "?" + the query, each name and value percent-encoded in full, so that a model
// name, an id or "App\Models\…" arrives as it was given.
QUrl address(const QString& path, std::initializer_list<std::pair<QString, QString>> query = {});

// The body decoded as JSON; none with the reason in *error when it is not JSON.
std::optional<boost::json::value> decode(const QByteArray& body, QString* error);

// A write judged by its status, its reply as a WriteOutcome: stored when the status is one of
// `storedStatuses` and the body is JSON of any kind or empty, not reached with a body that is not JSON
// there (WriteOutcome::storedIfAnswered);
// refused on another status ("message" and "errors" taken from a JSON object, a refused burst marked); not
// reached without a reply.
WriteOutcome outcomeOf(const net::HttpResponse& response, std::initializer_list<int> storedStatuses);
// The same with 200 the one stored status.
WriteOutcome outcomeOf(const net::HttpResponse& response);

} // namespace api
