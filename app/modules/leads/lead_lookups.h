#pragma once
// The lead states: "getLeadsStatus" answers one JSON object mapping a state id to its name. Read by the
// lead list (card badges), the filter editor, the lead forms and the lead details.

#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace leads {

// The reply object of a GET lookup under the API base ("getLeadsStatus", "getEmployees",
// "getTeamNames", "getCountries"); empty on any failure (another status, a body that is not an object,
// no server).
QCoro::Task<boost::json::object> fetchObject(QString endpoint, QString token);
QCoro::Task<boost::json::object> fetchLeadStates(QString token);

// The owners' source of an assign type: the employees for "0", the teams otherwise.
bool ownersAreEmployees(const QString& assignType);
// The names of the entries whose id (the member's name) is among the owner ids (compared as text;
// numbers in the owner list match nothing), in the entries' order.
QStringList ownerNames(const boost::json::object& source, const boost::json::array& ownerIds);
// "N/A" for "", "Employee" for "0", "Team" for "10", else "Unknown (<value>)".
QString assignTypeName(const QString& assignType);

// A stored file's line text: the part after the last "/" (the whole text without one).
QString fileName(const QString& path);
// A stored file's address: storageUrl + "/" + the path, percent-encoded as an address; none unless it
// lies below the storage address.
QUrl storedFileAddress(const QString& storageUrl, const QString& path);

// The name of a state id (compared as text) in the states; "N/A" when it is not there.
QString stateName(const boost::json::object& states, const QString& id);

} // namespace leads
