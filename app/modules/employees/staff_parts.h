#pragma once
// What the staff screens share: the section headings and the two-column rows of the employee screens,
// lookup lists turned into drop-down items and selection options, the progress dialog a form keeps up
// while it saves, and the dates of the employee form (read, shown, sent and picked).

#include <boost/json/fwd.hpp>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QIcon;
class QLabel;
class QWidget;
struct LookupOption;

namespace staff {

QLabel* heading(const QString& text);
// The text form of the value under the key; none when the key is absent or null.
std::optional<QString> textOrNone(const boost::json::object& record, const char* key);
// The calendar mark of the date fields and the group mark of the member boxes, in the main colour.
QIcon calendarIcon();
QIcon groupIcon();

// Two columns side by side, aligned at the top. `atEdges`: each takes 0.4 of the width, pushed to the
// outer edges; else they share the width.
QWidget* twoColumns(const QList<QWidget*>& start, const QList<QWidget*>& end, bool atEdges = false);

// Drop-down items {"id", "name"} of a lookup list: "id" the entry's `idKey` in text form, "name" its
// "name", or "Unnamed" when it has none.
boost::json::array pickerItems(const boost::json::array& lookup, const char* idKey = "id");
// Selection options of a lookup list ({"id", "name"}), ids in text form.
QList<LookupOption> selectionOptions(const boost::json::array& lookup);

// A modal dialog, a spinner beside the text, that a tap outside does not close. Close it with
// closeProgress (harmless once it has gone).
QPointer<QWidget> showProgress(const QWidget* context, const QString& text);
void closeProgress(const QPointer<QWidget>& dialog);

// An ISO 8601 date or date-time text; none when it does not parse. A UTC value stays UTC.
std::optional<QDateTime> parseDate(const QString& text);
// "2024-03-05 00:00:00.000", with "Z" at the end for a UTC value.
QString sentDate(const QDateTime& date);
// Day/month/year without leading zeros: 5/3/2024.
QString shownDate(const QDate& date);
// The date picker (1 January 2000 to 1 January 2100) opened on `current`, or today; the picked day, or
// none when it was closed without one.
QCoro::Task<std::optional<QDate>> pickDate(const QWidget* context, std::optional<QDate> current);

} // namespace staff
