#pragma once
// A lookup list read on behalf of a screen.

#include <boost/json/array.hpp>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;
class RefusalListener;
struct LookupList;

namespace ui {

// A lookup call's listener for the screen the list is for: a refused burst shows the rate-limit message
// on that screen; nothing once the screen has gone or the session the call started in has ended.
RefusalListener speaksOn(const QWidget* screen);

// Awaits `read` for `screen`: the list's items (empty on a failure); none once `screen` went away
// meanwhile.
QCoro::Task<std::optional<boost::json::array>> lookupFor(const QWidget* screen, QCoro::Task<LookupList> read);

} // namespace ui
