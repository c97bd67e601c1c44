#pragma once
// A child record of a shown record (a note or a service line of a customer, a note of a ticket): POST
// "addNote" with {"model", <parent key>: <parent id as the record holds it>, own keys…} through the
// shared JSON write. Only a stored child brings the parent's cached child list (page 1 of its
// ChildDataKey) up to date, after the request has ended; the screen then runs its parent's reload and
// closes (a screen that confirms first sends alone and refreshes after). A refused or failed write
// changes nothing.

#include "Api/write_outcome.h"
#include "core/session_work.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

namespace childrecords {

struct Child {
    QString model;     // "CustomerNote"
    QString parentKey; // "customer_id"
    boost::json::value parentId;
    boost::json::object fields; // the child's own keys, in order
};

// The ChildDataKey of the parent's first page of children.
QString firstPageKey(const Child& child);

// The request body: {"model", parentKey: parentId, fields…}.
boost::json::object body(const Child& child);

// Sends the child and, once stored, refreshes the cached first page of the parent's child list.
QCoro::Task<WriteOutcome> create(Child child, QString token);
// Sends the child alone, for a screen that says so before the cached list is refreshed: it then calls
// refreshChildList(firstPageKey(child), work) itself, `work` taken before the send.
QCoro::Task<WriteOutcome> send(const Child& child, QString token);

// Brings the cached page under the key up to date from the server (a failure is logged), as part of
// `work` (the write that changed it).
QCoro::Task<> refreshChildList(QString dataKey, session::Work work);

} // namespace childrecords
