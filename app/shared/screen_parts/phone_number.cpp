/*
 * Searches the country table and measures typed numbers against it. Typed text is reduced to its
 * digits by digitsOf first, so the length check and the complete number count the same characters
 * and ignore blanks, brackets and dashes alike.
 */
#include "shared/screen_parts/phone_number.h"

namespace phone {

namespace {

// Compares with 0 to 9 instead of using QChar::isDigit, which would also let digits of other
// scripts through.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

} // namespace

const Country* countryByIso(QStringView iso)
{
    for (const Country& country : countries())
        if (iso.compare(QLatin1StringView(country.iso), Qt::CaseInsensitive) == 0)
            return &country;
    return nullptr;
}

QList<const Country*> searchCountries(const QString& text)
{
    const QString needle = text.trimmed();
    const QString digits = digitsOf(needle);
    // The text must be digits alone or "+" and digits; "4 4" is searched as a name. A dial code
    // must match in full, so "4" does not find 44.
    const bool dialSearch = !digits.isEmpty() && (needle == digits || needle == u'+' + digits);
    QList<const Country*> found;
    for (const Country& country : countries()) {
        const bool match = needle.isEmpty() ||
            (dialSearch ? QString::number(country.dialCode) == digits
                        : QString::fromUtf8(country.name).contains(needle, Qt::CaseInsensitive) ||
                     needle.compare(QLatin1StringView(country.iso), Qt::CaseInsensitive) == 0);
        if (match)
            found.append(&country);
    }
    return found;
}

Length checkLength(const Country& country, const QString& typed)
{
    const auto length = digitsOf(typed).size();
    // Tested before the minimum, so that a field without digits is told apart from a number that
    // is too short.
    if (length == 0)
        return Length::Empty;
    if (length < country.minLength)
        return Length::TooShort;
    if (length > country.maxLength)
        return Length::TooLong;
    return Length::Fits;
}

} // namespace phone

QString normalizePhoneNumber(const phone::Country& country, const QString& typed)
{
    // With dial code 44, "20 7946" gives "+44207946"; without digits the result is empty, not a
    // bare "+44".
    const QString digits = phone::digitsOf(typed);
    return digits.isEmpty() ? QString() : u'+' + QString::number(country.dialCode) + digits;
}
