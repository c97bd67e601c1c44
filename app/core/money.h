#pragma once
// Amounts as the screens show them and as the forms send them back. No form here ever uses exponent
// notation: 10,000,000 cents is "$100000.0" on a card and "100000" in a field, never "1e+05".

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

namespace money {

// A number from a JSON number or a text holding a decimal number; none for anything else (null, absent,
// other texts, NaN or infinity).
std::optional<double> number(const boost::json::value* value);

// The shortest decimal text of the amount, without exponent and without a trailing ".0": 12.5, 12,
// 100000, 0.07. The form a field is prefilled with and sends back.
QString plain(double amount);
// The same with at least one digit after the point: 12.5, 12.0, 100000.0.
QString decimal(double amount);
// "$" and the decimal text of the amount: "$12.5", "$100000.0".
QString dollars(double amount);
// Dollars of an amount held in cents (number or numeric text); `absent` when the value is no number.
QString dollarsFromCents(const boost::json::value* cents, const QString& absent = QStringLiteral("$0.0"));

} // namespace money
