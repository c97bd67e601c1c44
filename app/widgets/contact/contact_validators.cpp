/*
 * Checks a contact's fields in two steps: an empty text gets its own message, then e-mail and
 * phone are held against a pattern. The first failed check decides the answer.
 */
#include "widgets/contact/contact_validators.h"

#include <QRegularExpression>

namespace contacts {

namespace {
// Holds for a whole match only because the callers pass anchored patterns; with an unanchored one,
// any matching part would do.
bool wholeMatch(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(text).hasMatch();
}
} // namespace

std::optional<QString> validateName(const QString& text)
{
    // Emptiness is the only test, so a name of one space is accepted.
    if (text.isEmpty())
        return QStringLiteral("Please, Enter The Name");
    return std::nullopt;
}

std::optional<QString> validateEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
    if (text.isEmpty())
        return QStringLiteral("Please, Enter The Email");
    if (!wholeMatch(pattern, text))
        return QStringLiteral("Please, Enter a Valid Email");
    return std::nullopt;
}

std::optional<QString> validatePhone(const QString& text)
{
    // Nine digits fail, ten pass, and so do ten after "++"; spaces, dashes and brackets fail.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+]*[0-9]{10,15}")));
    if (text.isEmpty())
        return QStringLiteral("Please, Enter The Phone Number");
    if (!wholeMatch(pattern, text))
        return QStringLiteral("Please, Enter a Valid Phone Number");
    return std::nullopt;
}

} // namespace contacts
