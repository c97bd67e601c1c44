#pragma once
// The checks of a contact person's name, e-mail and phone: each answers the error text, or none when the
// text is accepted. The patterns must match the whole text, case-sensitively and without trimming: a
// trailing line break fails.

#include <QString>

#include <optional>

namespace contacts {

std::optional<QString> validateName(const QString& text);
// "Please, Enter The Email"; "Please, Enter a Valid Email".
std::optional<QString> validateEmail(const QString& text);
// Ten to fifteen digits after any number of leading "+".
std::optional<QString> validatePhone(const QString& text);

} // namespace contacts
