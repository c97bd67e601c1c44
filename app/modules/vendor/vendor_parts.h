#pragma once
// What the vendor screens share: the outline icons they draw, the labelled value box of the details
// screen, the "No More …" box and the text form of stored times.

#include "core/json.h"

#include <boost/json/fwd.hpp>

#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace vendors {

enum class Icon { Add, Upload, Camera, File, CheckCircle, Block, Calendar, Close, Delete };
QIcon icon(Icon which, const QColor& color);

// The vendor forms' name for json::textOr with an empty fallback.
inline QString textOf(const boost::json::object& record, const char* key)
{
    return json::textOr(record, key);
}

// A full-width box with the light yellow border, the caption as its title and the value as its content;
// the value label is named after the caption (an empty caption: a box without title).
QWidget* valueBox(const QString& caption, const QString& value);
// The value label of a box made by valueBox.
QLabel* boxValue(QWidget* box);
// A bordered box with a small grey centred text ("No More Contact Information"), named `objectName`.
QWidget* emptyBox(const QString& text, const QString& objectName);

// Keeps the texts of the labels under `scope` at the start edge of the layout (right in Arabic), but for
// those centred or set at the end.
void alignTextsToStart(QWidget* scope);

// A date-time text read as written, without conversion to local time (the zone is ignored); invalid
// when the text is not one.
QDateTime dateTimeAsWritten(const QString& text);

} // namespace vendors
