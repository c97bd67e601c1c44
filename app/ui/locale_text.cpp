#include "ui/locale_text.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

namespace ui {

namespace {
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

bool rightToLeft()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

// The format asks for the day-time marker: an "A"/"a" outside quoted text.
bool hasMarker(const QString& format)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a')))
            return true;
    }
    return false;
}
} // namespace

QLocale interfaceLocale()
{
    return rightToLeft() ? QLocale(QLocale::Arabic) : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString dateTimeText(const QDateTime& when, const QString& format)
{
    if (!when.isValid())
        return {};
    // The C locale writes the numbers and the names (and the 12-hour clock that a marker asks for).
    QString text = QLocale::c().toString(when, format);
    if (rightToLeft() && hasMarker(format)) {
        const bool pm = when.time().hour() >= 12;
        const QLocale locale = interfaceLocale();
        const QString english = pm ? QLocale::c().pmText() : QLocale::c().amText();
        const qsizetype at = text.lastIndexOf(english, -1, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, english.size(), pm ? locale.pmText() : locale.amText());
    }
    return inReadingOrder(text);
}

QString inReadingOrder(const QString& text)
{
    if (text.isEmpty() || !rightToLeft())
        return text;
    return kFirstStrongIsolate + text + kPopDirectionalIsolate;
}

} // namespace ui
