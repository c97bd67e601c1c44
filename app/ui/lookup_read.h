#pragma once
// A lookup list read on behalf of a screen.

#include <boost/json/array.hpp>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;
struct LookupList;

namespace ui {

// Awaits `read` for `screen`: the list's items (empty on a failure), with the rate-limit notice over the
// screen after a refused burst; none once `screen` went away meanwhile.
QCoro::Task<std::optional<boost::json::array>> lookupFor(const QWidget* screen, QCoro::Task<LookupList> read);

} // namespace ui
