/*
 * Serves the interface texts in the language loaded last. S::load normalizes the locale, registers
 * its table and makes it the default; an accessor then asks intl::lookupMessage for its own name
 * and passes its English text as the fallback. S has no fields, so an instance obtained earlier
 * also answers in the new language after another load.
 */
#include "generated/l10n.h"

#include "generated/intl/messages_all.h"

#include <QDebug>

namespace {
// Set by the first load and not cleared afterwards; until then maybeOf returns nullptr and of logs
// a warning.
bool g_loaded = false;

// The locale name of a locale text: the language alone when the country is present but empty,
// otherwise language "_" country, in canonical form.
QString localeNameOf(const QString& locale)
{
    QString name = locale.trimmed();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return intl::canonicalizedLocale(name);
}
} // namespace

const S& S::current()
{
    static const S instance;
    return instance;
}

const S& S::of(const QWidget* context)
{
    // The warning does not stop the call: the caller still gets a usable S, whose accessors fall
    // back to English.
    if (!g_loaded)
        qWarning() << "S::of: no language loaded yet for" << context << "- English is used";
    return current();
}

const S* S::maybeOf(const QWidget*)
{
    return g_loaded ? &current() : nullptr;
}

S S::load(const QString& locale)
{
    const QString name = localeNameOf(locale);
    // The result is not needed here. For a locale without a table, such as "fr", the name still
    // becomes the default, and the accessors return their English fallbacks.
    intl::initializeMessages(name);
    intl::setDefaultLocale(name);
    g_loaded = true;
    return S();
}

QString S::defaultLocale()
{
    return intl::defaultLocale();
}

// The accessor's name, turned into a string, is the key in the message tables. Renaming a method
// without its table entries makes the lookup miss and show the English text in both languages.
#define MESSAGE(accessor, english)                                                                        \
    QString S::accessor() const { return intl::lookupMessage(#accessor, QStringLiteral(english)); }

MESSAGE(account_information, "Account information")
MESSAGE(c_delete, "Confirm Delete")
MESSAGE(cancel, "Cancel")
MESSAGE(delete_account, "Delete account")
MESSAGE(delete_account_warning_message,
        "Your account will be permanently removed from the application. All your data will be lost.")
MESSAGE(email, "Email")
MESSAGE(general, "General")
MESSAGE(hi, "Hi!")
MESSAGE(language, "Language")
MESSAGE(login, "Login")
MESSAGE(logout, "Logout")
MESSAGE(name, "Name")
MESSAGE(password, "Password")
MESSAGE(phone, "Phone number")
MESSAGE(refund_policy, "Refund Policy")
MESSAGE(remember_me, "Remember Me")
MESSAGE(save, "Save")
MESSAGE(sign_in, "Sign In")
MESSAGE(support, "Support")
MESSAGE(sure_delete, "Are you sure you want to delete your account?")
MESSAGE(validate_email_empty, "Email must not be empty")
MESSAGE(validate_email_format, "Invalid email format")
MESSAGE(validate_name_empty, "Name must not be empty")
MESSAGE(validate_name_length, "name must be at least 2 characters long")
MESSAGE(validate_password_empty, "Password must not be empty")
MESSAGE(validate_password_length, "Password must be at least 6 characters long")

#undef MESSAGE

QList<QString> AppLocalizationDelegate::supportedLocales()
{
    return {QStringLiteral("en"), QStringLiteral("ar")};
}

bool AppLocalizationDelegate::isSupported(const QString& locale) const
{
    const QString name = localeNameOf(locale);
    // "en-GB" becomes "en_GB" in canonical form, and its first section, "en", is what gets
    // compared.
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    return language == QLatin1String("en") || language == QLatin1String("ar");
}
