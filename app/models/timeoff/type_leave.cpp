/*
 * Supplies the fixed table that ties each leave code to its label and icon; callers share it by
 * const reference.
 */
#include "models/timeoff/type_leave.h"

#include "shared/assets/asset_names.h"

const QList<LeaveType>& leaveTypes()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. Code and label can differ: "medical_appointments" is shown as "Sick Leave".
    static const QList<LeaveType> table{
        {QStringLiteral("annual_leave"), QStringLiteral("Annual Leave"), assets::icons::leaveAnnualLeave},
        {QStringLiteral("public_holiday"), QStringLiteral("Public Holiday"), assets::icons::leavePublicHoliday},
        {QStringLiteral("maternity_paternity_leave"), QStringLiteral("Maternity / Paternity Leave"), assets::icons::leaveParentalLeave},
        {QStringLiteral("business_travel_meetings"), QStringLiteral("Business Travel/Meetings"), assets::icons::leaveBusiness},
        {QStringLiteral("training_workshops"), QStringLiteral("Training/Workshops"), assets::icons::leaveTrainingWorkshop},
        {QStringLiteral("medical_appointments"), QStringLiteral("Sick Leave"), assets::icons::leaveSickDay},
        {QStringLiteral("unpaid_leave"), QStringLiteral("Unpaid Leave"), assets::icons::leaveUnpaidLeave},
        {QStringLiteral("emergency_leave"), QStringLiteral("Emergency Leave"), assets::icons::leaveEmergencyLeave},
    };
    return table;
}
