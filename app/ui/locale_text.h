#pragma once
// Times and dates as the interface's language writes them, and texts of one direction kept whole
// inside a screen of the other direction.

#include <QString>

class QDateTime;
class QLocale;

namespace ui {

// The interface's locale: Arabic when the interface is in Arabic, else English (United States).
QLocale interfaceLocale();

// `when` in Qt's `format` ("yyyy-MM-dd hh:mm AP" …). Digits and names stay as the rest of the app
// writes them (Western digits, English names); the day-time marker ("AP"/"ap"/"A"/"a") is the
// interface locale's own ("PM" in English, "م" in Arabic). In a right-to-left interface the result is
// isolated (see inReadingOrder()) so that "5:44 PM" never reads "PM 5:44".
QString dateTimeText(const QDateTime& when, const QString& format);

// The text in a first-strong isolate (U+2068 … U+2069) when the interface is right to left, so that
// it reads in its own order (a time with its marker, an English text ending in "..."); as it is in a
// left-to-right interface.
QString inReadingOrder(const QString& text);

} // namespace ui
