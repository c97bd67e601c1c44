/*
 * Checks that the locale selects the table of texts and the layout direction. S::load changes
 * state shared by the whole process: the default locale and the texts that S::current and S::of
 * return afterwards. The tests therefore load the locale they need before reading texts, apart
 * from the first, which looks at the state before any load. The two message tables are also
 * compared directly, and the last test follows a locale through the root widget down to its
 * screen.
 */
#include "test_main.h"
#include "screenshot.h"

#include "generated/intl/messages_all.h"
#include "generated/intl/messages_ar.h"
#include "generated/intl/messages_en.h"
#include "generated/l10n.h"
#include "ui/root.h"

#include <QApplication>
#include <QTest>

class TestL10n : public QObject {
    Q_OBJECT
private slots:
    // Has to stay the first slot. Qt Test runs slots in the order they are declared, and after a
    // load maybeOf no longer comes back empty.
    void englishBeforeAnyLoad()
    {
        QCOMPARE(S::defaultLocale(), QStringLiteral("en_US"));
        QVERIFY(!S::maybeOf(nullptr));
        QCOMPARE(S::current().sign_in(), QStringLiteral("Sign In"));
    }

    void localeChoosesTheTable_data()
    {
        QTest::addColumn<QString>("locale");
        // The locale name expected after loading, which can differ from the one passed in.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("signIn");
        QTest::addColumn<QString>("password");
        const QString arSignIn = QStringLiteral("تسجيل الدخول");
        const QString arPassword = QStringLiteral("كلمة المرور");
        QTest::newRow("ar") << "ar"
                            << "ar" << arSignIn << arPassword;
        QTest::newRow("ar_EG") << "ar_EG"
                               << "ar_EG" << arSignIn << arPassword;
        // The name is normalised: the hyphen becomes an underscore and the region is put in
        // capitals, so "ar-eg" is reported as "ar_EG".
        QTest::newRow("ar-eg") << "ar-eg"
                               << "ar_EG" << arSignIn << arPassword;
        QTest::newRow("en_GB") << "en_GB"
                               << "en_GB"
                               << "Sign In"
                               << "Password";
        QTest::newRow("en") << "en"
                            << "en"
                            << "Sign In"
                            << "Password";
        // The default locale still becomes "fr"; only the texts fall back to English.
        QTest::newRow("unsupported: English texts") << "fr"
                                                    << "fr"
                                                    << "Sign In"
                                                    << "Password";
    }
    void localeChoosesTheTable()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, signIn);
        QFETCH(QString, password);
        const S s = S::load(locale);
        QCOMPARE(S::defaultLocale(), name);
        QCOMPARE(s.sign_in(), signIn);
        // Reads through the shared state instead of the returned object, so both ways to the texts
        // are covered.
        QCOMPARE(S::of(nullptr).password(), password);
        QVERIFY(S::maybeOf(nullptr));
    }

    void signInAndLoginDifferOnlyInEnglish()
    {
        S::load(QStringLiteral("en"));
        QCOMPARE(S::current().sign_in(), QStringLiteral("Sign In"));
        QCOMPARE(S::current().login(), QStringLiteral("Login"));
        S::load(QStringLiteral("ar"));
        // Both names share one Arabic text, so a screen that uses the wrong one shows the mistake
        // only in English.
        QCOMPARE(S::current().sign_in(), S::current().login());
        QCOMPARE(S::current().hi(), QStringLiteral("اهلا!"));
    }

    void bothTablesHoldTheSameNamesInOrder()
    {
        const auto& en = intl::messages_en::MessageLookup::instance().messages();
        const auto& ar = intl::messages_ar::MessageLookup::instance().messages();
        // A fixed count: adding or removing a name means changing both tables and this number
        // together.
        QCOMPARE(en.size(), std::size_t(137));
        QCOMPARE(ar.size(), en.size());
        for (std::size_t i = 0; i < en.size(); ++i) {
            QCOMPARE(QByteArray(ar[i].first), QByteArray(en[i].first));
            QVERIFY(qstrlen(en[i].second) > 0 && qstrlen(ar[i].second) > 0);
            // Strictly rising names rule out duplicates as well as disorder. The comparison is by
            // byte, so capitals come before small letters, which is why "CVV" is first and "yy"
            // last.
            if (i > 0)
                QVERIFY2(qstrcmp(en[i - 1].first, en[i].first) < 0, en[i].first);
        }
        QCOMPARE(QByteArray(en.front().first), QByteArray("CVV"));
        QCOMPARE(QByteArray(en.back().first), QByteArray("yy"));
    }

    void delegateSupportsEnglishAndArabic_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("en_GB") << "en_GB" << true;
        QTest::newRow("ar_SA") << "ar_SA" << true;
        QTest::newRow("fr") << "fr" << false;
        // Starts with "ar" but is another language code, so a plain prefix match would wrongly
        // accept it.
        QTest::newRow("arz") << "arz" << false;
    }
    void delegateSupportsEnglishAndArabic()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        const AppLocalizationDelegate delegate;
        QCOMPARE(delegate.isSupported(locale), supported);
        QVERIFY(!delegate.shouldReload(AppLocalizationDelegate()));
        QCOMPARE(AppLocalizationDelegate::supportedLocales(), QList<QString>({"en", "ar"}));
    }

    void arabicLaysTheRootOutRightToLeft_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("ar") << "ar" << true;
        QTest::newRow("ar_EG") << "ar_EG" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("en_GB") << "en_GB" << false;
    }
    void arabicLaysTheRootOutRightToLeft()
    {
        QFETCH(QString, locale);
        QFETCH(bool, rtl);
        auto root = testsupport::makeRoot(QSize(400, 300), locale);
        const Qt::LayoutDirection expected = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(root->layoutDirection(), expected);
        // The direction is set for the whole application too, not just for this root.
        QCOMPARE(QApplication::layoutDirection(), expected);
        auto* screen = new QWidget;
        root->setHome(screen);
        QCOMPARE(screen->layoutDirection(), expected);
        // Changing the locale must reach a screen that is already in place. The Arabic rows flip
        // here, while the English rows must stay left to right.
        root->setLocale(QStringLiteral("en"));
        QCOMPARE(screen->layoutDirection(), Qt::LeftToRight);
    }
};

QUENRIDGE_TEST_MAIN(TestL10n)
#include "tst_ui_l10n.moc"
