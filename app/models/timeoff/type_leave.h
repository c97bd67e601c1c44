#pragma once
// The kinds of leave a time-off request names: the code sent as the request's "type", the label shown
// and the icon, in the order the request dialog offers them.

#include <QList>
#include <QString>

struct LeaveType {
    QString type;
    QString label;
    QString iconPath;
};

// The eight leave types.
const QList<LeaveType>& leaveTypes();
