/*
 * Resolves message names to texts through a registry that maps locale names to find functions.
 * initializeMessages fills the registry, setDefaultLocale picks the locale, and lookupMessage
 * reads that locale's table, with the caller's fallback as the last resort. They share one Lookup
 * state; even a lookup writes to it, as it remembers the last table found, and nothing locks it,
 * so calls must not overlap across threads.
 */
#include "generated/intl/messages_all.h"

#include "generated/intl/messages_ar.h"
#include "generated/intl/messages_en.h"

#include <QHash>

namespace intl {

namespace {

using Table = const char* (*)(const char* name);

const char* englishText(const char* name)
{
    return messages_en::MessageLookup::instance().find(name);
}

const char* arabicText(const char* name)
{
    return messages_ar::MessageLookup::instance().find(name);
}

// The table that ships for a table name; nullptr for any other name.
Table shippedTable(const QString& name)
{
    if (name == QLatin1String("en"))
        return &englishText;
    if (name == QLatin1String("ar"))
        return &arabicText;
    return nullptr;
}

struct Lookup {
    // The registry starts empty, so lookups before the first successful initializeMessages return
    // their fallback.
    QString defaultLocale = QStringLiteral("en_US");
    QHash<QString, Table> registry;
    QString lastLocale;
    Table lastTable = nullptr;
};

Lookup& lookup()
{
    static Lookup state;
    return state;
}

// The locale name itself, then its language alone ("ar_EG" -> "ar").
QStringList reductions(const QString& localeName)
{
    const QString canonical = canonicalizedLocale(localeName);
    QStringList names{canonical};
    // A name that begins with "_" has no language part and reduces to itself alone.
    if (const qsizetype cut = canonical.indexOf(QLatin1Char('_')); cut > 0)
        names.append(canonical.left(cut));
    return names;
}

Table registeredTable(const QString& localeName)
{
    Lookup& state = lookup();
    // The last hit is kept under the name as it was asked for, so repeated lookups skip the
    // canonical form and the hash. A miss is not kept and searches again.
    if (localeName == state.lastLocale && state.lastTable)
        return state.lastTable;
    for (const QString& name : reductions(localeName)) {
        if (const auto it = state.registry.constFind(name); it != state.registry.constEnd()) {
            state.lastLocale = localeName;
            state.lastTable = *it;
            return *it;
        }
    }
    return nullptr;
}

} // namespace

QString canonicalizedLocale(const QString& localeName)
{
    QString name = localeName.trimmed();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    // Without a separator the whole name is the language: "EN" gives "en". With one, " en-gb "
    // gives "en_GB", and "en_" drops to "en".
    if (cut < 0)
        return name.toLower();
    const QString language = name.left(cut).toLower();
    const QString rest = name.mid(cut + 1);
    if (rest.isEmpty())
        return language;
    return language + QLatin1Char('_') + rest.toUpper();
}

bool initializeMessages(const QString& localeName)
{
    for (const QString& name : reductions(localeName)) {
        if (Table table = shippedTable(name)) {
            Lookup& state = lookup();
            state.registry.insert(name, table);
            // The full name is registered too, so "ar_EG" is found at its first reduction instead
            // of its second.
            state.registry.insert(canonicalizedLocale(localeName), table);
            // The remembered table may come from before this registration; clearing it makes the
            // next lookup search the registry.
            state.lastTable = nullptr;
            state.lastLocale.clear();
            return true;
        }
    }
    return false;
}

QString defaultLocale()
{
    return lookup().defaultLocale;
}

void setDefaultLocale(const QString& localeName)
{
    lookup().defaultLocale = localeName;
}

QString lookupMessage(const char* name, const QString& fallback)
{
    if (Table table = registeredTable(lookup().defaultLocale))
        if (const char* text = table(name))
            return QString::fromUtf8(text);
    return fallback;
}

} // namespace intl
