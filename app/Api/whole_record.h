#pragma once
// A record read whole by its id, for a screen that was handed only a part of it (a reminder's
// {"id", "name"}) or only its id (a notification's link): the details show it and an edit from them
// sends back what it holds.

#include "core/session_work.h"

#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace api {

// The record of `model` ("Ticket", "Task" …) whose "id" reads as `id`: from its cached page when the
// cache holds one, else from the server (stored for the next read unless the session of `work` has
// ended). None when the id is empty or neither answers with that record (no such record, a refused read,
// no connection).
QCoro::Task<std::optional<boost::json::object>> readWholeRecord(QString model, QString id, session::Work work);

} // namespace api
