#pragma once
// The counts of new and overdue tickets and tasks that the home screen shows.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

class OverviewApi {
public:
    // The reply's "data": {"tickets": {"new", "overDue"}, "tasks": {"new", "overDue"}}. On any failure
    // {"new": 0, "overDue": 0}, which holds neither, so the home screen keeps its own zero counts.
    static QCoro::Task<RecordMap> getTicketAndTasksOverview(QString token);
};
