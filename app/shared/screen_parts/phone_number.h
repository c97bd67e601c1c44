#pragma once
// Phone numbers of the forms: the country table (generated once by scripts/generate_phone_countries.py),
// a search over it, the length check of the number typed and the complete number sent to the server.

#include <QList>
#include <QString>

#include <span>

namespace phone {

struct Country {
    const char* name; // English name
    const char* iso;  // "US"
    int dialCode;     // 1
    int minLength;    // digits of the national number
    int maxLength;
};

// Every country, by name.
std::span<const Country> countries();
// The country of an ISO code (any case); nullptr when unknown.
const Country* countryByIso(QStringView iso);
// The countries whose name contains the text (any case), whose ISO code is the text, or whose dial code
// the text's digits are ("44", "+44"); all of them for a blank text. In table order.
QList<const Country*> searchCountries(const QString& text);

enum class Length { Empty, Fits, TooShort, TooLong };
// How the digits of the typed text suit the country.
Length checkLength(const Country& country, const QString& typed);

} // namespace phone

// The complete number: "+" + the country's dial code + the digits of the typed text ("" when it holds
// none). Pure.
QString normalizePhoneNumber(const phone::Country& country, const QString& typed);
