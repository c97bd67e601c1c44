#pragma once
// The registry of message tables by locale name, and the lookup every accessor of S goes through.

#include <QString>

namespace intl {

// Registers the table of the locale ("en", "ar", or a name that reduces to one of them, such as
// "ar_EG"); false when there is none.
bool initializeMessages(const QString& localeName);

// The default locale of lookups and of date and number formatting ("en_US" until set).
QString defaultLocale();
void setDefaultLocale(const QString& localeName);

// The locale name in canonical form: language lower case, country upper case, "_" between.
QString canonicalizedLocale(const QString& localeName);

// The text of the message in the default locale's table; `fallback` when there is no table for the
// locale or the table lacks the name.
QString lookupMessage(const char* name, const QString& fallback);

} // namespace intl
