#include "models/timeoff/type_leave.h"

const QList<LeaveType>& leaveTypes()
{
    static const QList<LeaveType> table{
        {QStringLiteral("annual_leave"), QStringLiteral("Annual Leave"), QStringLiteral("assets/icons/Leave-icons/annual_leave.svg")},
        {QStringLiteral("public_holiday"), QStringLiteral("Public Holiday"), QStringLiteral("assets/icons/Leave-icons/public_holiday.svg")},
        {QStringLiteral("maternity_paternity_leave"), QStringLiteral("Maternity / Paternity Leave"),
         QStringLiteral("assets/icons/Leave-icons/parental_leave.svg")},
        {QStringLiteral("business_travel_meetings"), QStringLiteral("Business Travel/Meetings"), QStringLiteral("assets/icons/Leave-icons/business.svg")},
        {QStringLiteral("training_workshops"), QStringLiteral("Training/Workshops"), QStringLiteral("assets/icons/Leave-icons/training_workshop.svg")},
        {QStringLiteral("medical_appointments"), QStringLiteral("Sick Leave"), QStringLiteral("assets/icons/Leave-icons/sick_day.svg")},
        {QStringLiteral("unpaid_leave"), QStringLiteral("Unpaid Leave"), QStringLiteral("assets/icons/Leave-icons/unpaid_leave.svg")},
        {QStringLiteral("emergency_leave"), QStringLiteral("Emergency Leave"), QStringLiteral("assets/icons/Leave-icons/emergency_leave.svg")},
    };
    return table;
}
