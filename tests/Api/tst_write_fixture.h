#pragma once
// A signed-in test world for the write, lookup, filter and fax tests, and helpers to shape replies.

#include "core/http.h"
#include "scratch_stores.h"

namespace writetest {

using WriteSession = testsupport::SignedInSession;

inline std::optional<boost::json::value> boxValue(const QString& key)
{
    return QCoro::waitFor(HiveService::readData(key));
}

inline boost::json::value parse(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        qFatal("not JSON: %.*s", int(text.size()), text.data());
    return *value;
}

inline devserver::Override answer(int status, QByteArray body, QByteArray contentType = "application/json")
{
    return {.status = status, .body = std::move(body), .contentType = std::move(contentType)};
}

// The endpoint answers the status and body; a status below 0 stands for a server that cannot be reached.
inline void replyWith(WriteSession& session, const QString& path, int status, QByteArray body, QByteArray contentType = "application/json")
{
    if (status < 0)
        session.setLink(testsupport::refusedBaseUrl());
    else
        session.server->setOverride(path, answer(status, std::move(body), std::move(contentType)));
}

} // namespace writetest
