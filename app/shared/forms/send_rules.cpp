#include "shared/forms/send_rules.h"

#include "core/json.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The moment a date or date-time text names ("2025-03-07", "2025-03-07T14:30:00Z",
// "2025-03-07 10:15:00.000"); invalid for any other text, and for one whose fraction of a second
// holds more than milliseconds (the forms write milliseconds, so that part would be lost).
QDateTime momentOf(const boost::json::value& value)
{
    if (!value.is_string())
        return {};
    QString text = json::textOf(value).trimmed();
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    static const QRegularExpression fraction(QStringLiteral("\\.(\\d+)"));
    if (const auto match = fraction.match(text); match.hasMatch()) {
        const QString digits = match.captured(1);
        if (std::any_of(digits.begin() + std::min<qsizetype>(3, digits.size()), digits.end(), [](QChar c) { return c != u'0'; }))
            return {};
        text.replace(match.capturedStart(1), digits.size(), digits.left(3).leftJustified(3, u'0'));
    }
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid() && text.size() == 10)
        moment = QDate::fromString(text, Qt::ISODate).startOfDay();
    return moment;
}

bool isScalar(const boost::json::value& value)
{
    return value.is_string() || value.is_number();
}

} // namespace

namespace forms {

const SendRule* ruleOf(const SendRules& rules, std::string_view key)
{
    const auto found = std::find_if(rules.begin(), rules.end(), [key](const SendRule& rule) { return rule.key == key; });
    return found == rules.end() ? nullptr : &*found;
}

SendRules entryRules(const SendRules& rules, std::string_view list)
{
    SendRules entries;
    for (const SendRule& rule : rules)
        if (rule.key.size() > list.size() + 1 && rule.key.substr(0, list.size()) == list && rule.key[list.size()] == '.')
            entries.append({rule.key.substr(list.size() + 1), rule.sent, rule.why});
    return entries;
}

bool keepsWhole(Sent rule, const boost::json::value& stored, const boost::json::value& sent)
{
    switch (rule) {
    case Sent::Own: // a list the form makes of a stored value that is no list: it could read none of it
        return !sent.is_array() || stored.is_array();
    case Sent::Stored:
        return stored == sent;
    case Sent::Flag: // read as it is: a number of any size is no conversion away from a throw
        return (stored.is_int64() && (stored.get_int64() == 0 || stored.get_int64() == 1)) ||
            (stored.is_uint64() && stored.get_uint64() <= 1);
    case Sent::DateTime: {
        const QDateTime was = momentOf(stored);
        return was.isValid() && was == momentOf(sent);
    }
    case Sent::Day:
    case Sent::IsoDay: {
        const QDateTime was = momentOf(stored);
        return was.isValid() && was.timeSpec() == Qt::LocalTime && was.time() == QTime(0, 0);
    }
    case Sent::List:
        if (const auto* items = stored.if_array())
            return std::all_of(items->begin(), items->end(), isScalar);
        [[fallthrough]];
    case Sent::Text:
    case Sent::Choice:
        return isScalar(stored) && isScalar(sent) && json::textOf(stored) == json::textOf(sent);
    }
    return false;
}

void keepUntouched(const SendRules& rules, const boost::json::object& record, const boost::json::object& filled, boost::json::object& body)
{
    for (auto& [key, sent] : body) {
        const auto* before = filled.if_contains(key);
        const auto* stored = record.if_contains(key);
        if (!before || !stored || stored->is_null() || sent != *before)
            continue;
        const SendRule* rule = ruleOf(rules, key);
        if (!rule && !rules.isEmpty())
            qWarning().noquote() << QStringLiteral("No send rule for \"%1\"").arg(QString::fromUtf8(key.data(), qsizetype(key.size())));
        // Without a rule, a text is a text field's and anything else the form's own.
        const Sent sends = rule ? rule->sent : sent.is_string() ? Sent::Text : Sent::Own;
        if (!keepsWhole(sends, *stored, sent))
            sent = *stored;
    }
}

} // namespace forms
