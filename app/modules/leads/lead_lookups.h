#pragma once
// The lead states: "getLeadsStatus" answers one JSON object mapping a state id to its name. Read by the
// lead list (card badges), the filter editor, the lead forms and the lead details.

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

namespace leads {

// The reply object; empty on any failure (another status, a body that is not an object, no server).
QCoro::Task<boost::json::object> fetchLeadStates(QString token);

// The name of a state id (compared as text) in the states; "N/A" when it is not there.
QString stateName(const boost::json::object& states, const QString& id);

} // namespace leads
