/*
 * Gathers helpers for the staff screens: headings and icons, a two-column layout, conversion of
 * lookup records into picker entries, the progress dialog and date handling. Dates are read with
 * parseDate() and written with sentDate() to the millisecond or with shownDate() as a short day.
 * showProgress() returns a guarded pointer that the caller keeps and later gives to
 * closeProgress().
 */
#include "modules/employees/staff_parts.h"

#include "shared/forms/form_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/login/progress_indicator.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/filters/multi_select_box.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace staff {

QLabel* heading(const QString& text)
{
    // The staff screens' headings are small and grey.
    QLabel* label = ui::heading(text, nullptr, 13);
    ui::setRole(label, "staff-heading");
    return label;
}

// Missing and null are one case here, no value. An empty string in the record still counts as a
// value, so a caller can tell the two apart.
std::optional<QString> textOrNone(const boost::json::object& record, const char* key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

QIcon calendarIcon()
{
    return ui::outlineIcon("M20 3h-1V1h-2v2H7V1H5v2H4c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2zm0 18H4V8h16v13z",
                           ColorManager::mainColor);
}

QIcon groupIcon()
{
    return ui::outlineIcon(
        "M16 11c1.66 0 2.99-1.34 2.99-3S17.66 5 16 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm-8 0c1.66 0 2.99-1.34 2.99-3S9.66 5 8 "
        "5C6.34 5 5 6.34 5 8s1.34 3 3 3zm0 2c-2.33 0-7 1.17-7 3.5V19h14v-2.5c0-2.33-4.67-3.5-7-3.5zm8 0c-.29 0-.62.02-.97.05 "
        "1.16.84 1.97 1.97 1.97 3.45V19h6v-2.5c0-2.33-4.67-3.5-7-3.5z",
        ColorManager::mainColor);
}

// With atEdges a stretch of 1 sits between columns of stretch 4, so the width is shared about
// 4:1:4; without it both columns have equal stretch. The stretch under each column keeps its
// widgets at the top when the other is taller.
QWidget* twoColumns(const QList<QWidget*>& start, const QList<QWidget*>& end, bool atEdges)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    bool first = true;
    for (const auto& side : {start, end}) {
        if (!first && atEdges)
            layout->addStretch(1);
        first = false;
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        for (QWidget* widget : side)
            column->addWidget(widget);
        column->addStretch(1);
        layout->addLayout(column, atEdges ? 4 : 1);
    }
    return row;
}

// Entries that are not objects are dropped. A missing id becomes an empty text and a missing name
// "Unnamed", so such an entry stays in the list.
boost::json::array pickerItems(const boost::json::array& lookup, const char* idKey)
{
    boost::json::array items;
    for (const auto& entry : lookup) {
        const auto* object = entry.if_object();
        if (!object)
            continue;
        const auto* id = object->if_contains(idKey);
        items.push_back(boost::json::object{
            {"id", id ? json::stdTextOf(*id) : std::string()},
            {"name", json::textOr(*object, "name", QStringLiteral("Unnamed")).toStdString()},
        });
    }
    return items;
}

QList<LookupOption> selectionOptions(const boost::json::array& lookup)
{
    QList<LookupOption> options;
    for (const auto& entry : lookup)
        if (const auto* object = entry.if_object())
            options.append({json::textOr(*object, "id", QString()), json::textOr(*object, "name", QString())});
    return options;
}

// The dialog cannot be dismissed through its barrier, so the caller has to end it with
// closeProgress(). The QPointer turns null once the dialog is destroyed, which makes a late close
// do nothing.
QPointer<QWidget> showProgress(const QWidget* context, const QString& text)
{
    auto* dialog = new QFrame;
    auto* row = ui::layOut<QHBoxLayout>(dialog, QStringLiteral("progressDialog"), "staff-progress-dialog", {24, 20, 24, 20}, 20);
    row->addWidget(new ProgressIndicator(dialog, 32));
    QLabel* label = entity::label(text, 15, 500);
    label->setObjectName(QStringLiteral("progressText"));
    row->addWidget(label);
    QPointer<QWidget> shown(dialog);
    detach(ui::showDialog(context, dialog, {.barrierDismissible = false}));
    return shown;
}

void closeProgress(const QPointer<QWidget>& dialog)
{
    if (dialog)
        ui::closePopup(dialog);
}

// Empty or unreadable text gives no value rather than an invalid date. A trailing Z yields UTC,
// which sentDate() writes back as Z; text without an offset is taken as local time.
std::optional<QDateTime> parseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        QDateTime parsed = QDateTime::fromString(trimmed, format);
        if (parsed.isValid())
            return parsed;
    }
    // "2024-03-05 10:00:00" as the server writes it.
    QString spaced = trimmed;
    spaced.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime parsed = QDateTime::fromString(spaced, Qt::ISODateWithMs);
    if (parsed.isValid())
        return parsed;
    return std::nullopt;
}

// A local 5 March 2024, 10:00 gives "2024-03-05 10:00:00.000"; the same time in UTC ends in "Z".
QString sentDate(const QDateTime& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + (date.timeSpec() == Qt::UTC ? QStringLiteral("Z") : QString());
}

QString shownDate(const QDate& date)
{
    return date.toString(QStringLiteral("d/M/yyyy"));
}

// The range handed to the picker runs from 1 January 2000 to 1 January 2100. A current date is
// passed as its midnight; without one, pick.shown keeps its default.
QCoro::Task<std::optional<QDate>> pickDate(const QWidget* context, std::optional<QDate> current)
{
    ui::DatePick pick{.first = QDate(2000, 1, 1), .last = QDate(2100, 1, 1), .objectName = QStringLiteral("datePicker")};
    if (current)
        pick.shown = QDateTime(*current, QTime(0, 0));
    return ui::pickDate(context, std::move(pick));
}

} // namespace staff
