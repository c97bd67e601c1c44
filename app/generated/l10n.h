#pragma once
// The texts that follow the interface language, read by message name from the English and Arabic
// message tables.

#include <QList>
#include <QString>

class QWidget;

class S {
public:
    // The S of the interface. Every screen lies below the root, which loads one; before any load this
    // is the English default.
    static const S& of(const QWidget* context);
    // nullptr when no language was loaded yet.
    static const S* maybeOf(const QWidget* context);
    static const S& current();

    // Prepares the tables for the locale ("en", "ar", "ar_EG", "en-GB" …) and makes it the default
    // locale of every lookup.
    static S load(const QString& locale);
    // The default locale name set by the last load ("en_US" before the first).
    static QString defaultLocale();

    QString account_information() const;
    QString c_delete() const;
    QString cancel() const;
    QString delete_account() const;
    QString delete_account_warning_message() const;
    QString email() const;
    QString general() const;
    QString hi() const;
    QString language() const;
    QString login() const;
    QString logout() const;
    QString name() const;
    QString password() const;
    QString phone() const;
    QString refund_policy() const;
    QString remember_me() const;
    QString save() const;
    QString sign_in() const;
    QString support() const;
    QString sure_delete() const;
    QString validate_email_empty() const;
    QString validate_email_format() const;
    QString validate_name_empty() const;
    QString validate_name_length() const;
    QString validate_password_empty() const;
    QString validate_password_length() const;
};

class AppLocalizationDelegate {
public:
    // English then Arabic.
    static QList<QString> supportedLocales();
    // True for a locale whose language is "en" or "ar", whatever its country.
    bool isSupported(const QString& locale) const;
    S load(const QString& locale) const { return S::load(locale); }
    bool shouldReload(const AppLocalizationDelegate&) const { return false; }
};
