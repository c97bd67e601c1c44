/*
 * Reads amounts out of JSON values and writes doubles as text. The text forms build on one
 * another: dollars() prefixes decimal(), which pads plain(), so a change in plain() reaches them
 * all.
 */
#include "core/money.h"

#include "core/json.h"

#include <QLocale>

#include <cmath>

namespace money {

std::optional<double> number(const boost::json::value* value)
{
    if (!value)
        return std::nullopt;
    double result = 0;
    if (value->is_int64() || value->is_uint64() || value->is_double()) {
        result = value->to_number<double>();
    } else if (const auto* text = value->if_string()) {
        bool ok = false;
        result = QString::fromUtf8(text->data(), qsizetype(text->size())).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

QString plain(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    if (amount == 0)
        amount = 0; // no "-0"
    // 'f' with the shortest precision keeps every significant digit and never switches to exponent form.
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    // Zeros are dropped only behind a point; without this test "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString decimal(double amount)
{
    QString text = plain(amount);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString dollars(double amount)
{
    return QStringLiteral("$") + decimal(amount);
}

// Converts to dollars before formatting: 1250 becomes 12.5 and then "$12.5", the text "7" becomes
// "$0.07", and 300 gives "$3.0".
QString dollarsFromCents(const boost::json::value* cents, const QString& absent)
{
    const auto amount = number(cents);
    return amount ? dollars(*amount / 100.0) : absent;
}

} // namespace money
