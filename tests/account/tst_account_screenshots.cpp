// The account pages in English and Arabic, wide and narrow: settings with its language sheet, both
// tabs of the profile, the deletion dialog, FAQ and terms, each with its main part shown whole and laid
// out in the window's direction. scripts/screenshots.sh keeps the pictures for a person to look at.
#include "test_main.h"
#include "generated/l10n.h"
#include "modules/AppCubit/image_editor.h"
#include "modules/profile/profile_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/settings/settings_screen.h"

#include "account_fixture.h"
#include "screenshot.h"
#include "ui/dialogs.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using accounttest::AccountSession;

// Each row of pages_data() runs through pages(), which picks the screen from the page column and
// passes shoot() a factory and a function that brings the screen into the wanted state. The
// language is no column: pages() reads it from the end of the row's tag, which is also the
// picture's name, so a tag must keep its "_en" or "_ar" ending.
class TestAccountScreenshots : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountSession> s;

    // Shows the screen on a root of that size and language, lets `prepare` act on it, and checks the
    // picture: the part `prepare` answers (the open dialog or sheet, else the screen) shown whole.
    void shoot(const std::function<QWidget*()>& make, const QString& name, QSize size, const QString& locale,
               const std::function<QWidget*(QWidget*, ui::Root*)>& prepare = {})
    {
        // The stored preference and the global are both set before the root and the screen are
        // built, so a constructor that reads either one gets the row's language.
        AccountSession::save("lang", locale);
        constants::appLocale = locale;
        auto root = testsupport::makeRoot(size, locale);
        QWidget* screen = make(); // in the root's language
        root->setHome(screen);
        testsupport::settle(100);
        // An empty function tests false, so a caller may leave `prepare` out. It runs after the
        // first settle, when the screen is already on the root and its widgets can be clicked.
        QWidget* key = prepare ? prepare(screen, root.get()) : nullptr;
        testsupport::settle(500); // pictures from the devserver and fades
        // Looked up only after the second settle, so a popup that `prepare` caused to open has had
        // time to appear. For "profile_delete_dialog", `prepare` answers null and the open dialog
        // becomes the part to check.
        if (!key)
            key = root->navigator()->popupCount() ? root->navigator()->topPopup() : screen;
        QUENRIDGE_VERIFY_PICTURE(root.get(), name, key);
        // The root goes before the last settle, so events left by its teardown are handled while
        // the account session still exists; cleanup() drops that session later.
        root.reset();
        testsupport::settle(10);
    }

private slots:
    void init()
    {
        s = std::make_unique<AccountSession>();
        QVERIFY(s->opened);
        AccountSession::save("organizationEmailAddress", QStringLiteral("office@demo.example"));
    }
    void cleanup() { s.reset(); }

    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        // Each language gives nine wide rows and two narrow ones, 22 in all, with tags such as
        // "account_faq_ar".
        for (const char* locale : {"en", "ar"}) {
            const QString suffix = QStringLiteral("_") + QString::fromLatin1(locale);
            for (const char* page : {"settings", "settings_language", "profile_details", "profile_security", "profile_delete_dialog", "faq",
                                     "terms", "terms_end", "image_editor"})
                QTest::newRow(qPrintable(QStringLiteral("account_%1%2").arg(QLatin1String(page), suffix)))
                    << QString::fromLatin1(page) << QSize(1000, 720);
            QTest::newRow(qPrintable(QStringLiteral("account_settings_narrow%1").arg(suffix))) << "settings" << QSize(400, 800);
            QTest::newRow(qPrintable(QStringLiteral("account_profile_security_narrow%1").arg(suffix)))
                << "profile_security" << QSize(400, 800);
        }
    }
    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QString locale = name.endsWith("_ar") ? QStringLiteral("ar") : QStringLiteral("en");
        if (page.startsWith("settings")) {
            // A fixed version keeps the picture the same from build to build. The source is static
            // and would outlast this row, so it is emptied again after the shot.
            SettingsScreen::setVersionSource([] { return QStringLiteral("1.4.2"); });
            shoot([] { return new SettingsScreen; }, name, size, locale,
                  [page](QWidget* screen, ui::Root*) -> QWidget* {
                      const auto rows = screen->findChildren<QPushButton*>("settingItem");
                      if (page == "settings_language")
                          for (auto* row : rows)
                              if (row->accessibleName() == S::of(screen).language())
                                  row->click();
                      // Null for the language page makes shoot() take the sheet on top as the part
                      // to check; the plain page answers its first row.
                      return page == "settings_language" || rows.isEmpty() ? nullptr : rows.first();
                  });
            SettingsScreen::setVersionSource({});
        } else if (page.startsWith("profile")) {
            shoot([] { return new ProfileScreen; }, name, size, locale,
                  [page](QWidget* screen, ui::Root*) -> QWidget* {
                      auto* profile = static_cast<ProfileScreen*>(screen);
                      // The order matters: the security tab comes first, then the reset button,
                      // and only then the short password and the save click that brings up the
                      // message.
                      if (page == "profile_security") {
                          profile->tabBar()->setCurrentIndex(1);
                          profile->resetPasswordButton()->click();
                          profile->passwordController->setText("short");
                          profile->passwordSaveButton()->click(); // shows the length message
                          return profile->passwordSaveButton();
                      }
                      if (page == "profile_delete_dialog") {
                          profile->tabBar()->setCurrentIndex(1);
                          profile->deleteAccountButton()->click();
                          return nullptr;
                      }
                      return profile->tabBar();
                  });
        } else if (page == "faq") {
            // QVERIFY leaves its function with a plain return, which a lambda answering a widget
            // cannot do. The result is therefore carried out by reference and checked after
            // shoot().
            bool loaded = false;
            shoot([] { return new FAQScreen; }, name, size, locale,
                  [&loaded](QWidget* screen, ui::Root*) -> QWidget* {
                      auto* faq = static_cast<FAQScreen*>(screen);
                      loaded = QTest::qWaitFor([faq] { return !faq->isLoading(); });
                      faq->list()->toggle(1); // one answer folded away
                      return faq->list();
                  });
            QVERIFY(loaded);
        } else if (page == "image_editor") {
            shoot([] { return new QLabel; }, name, size, locale,
                  [](QWidget* screen, ui::Root*) -> QWidget* {
                      QImage picture(640, 400, QImage::Format_RGB32);
                      picture.fill(ColorManager::secondColor);
                      QPainter p(&picture);
                      p.setBrush(ColorManager::mainColor);
                      p.drawEllipse(QPoint(320, 200), 150, 150);
                      p.end();
                      auto* editor = new account::ImageEditorDialog(picture);
                      // The circle has radius 150 around (320, 200), so it spans x 170 to 470 and
                      // y 50 to 350. The crop spans x 120 to 519 and y 40 to 359 and so holds all
                      // of it.
                      editor->setCropRect(QRect(120, 40, 400, 320));
                      ui::showDialog(screen, editor); // closed with the root
                      return nullptr;
                  });
        } else {
            shoot([] { return new RefundPolicyScreen; }, name, size, locale,
                  [page](QWidget* screen, ui::Root*) -> QWidget* {
                      auto* scroll = screen->findChild<QScrollArea*>("policyScroll");
                      if (page == "terms_end") {
                          auto* bar = scroll->verticalScrollBar();
                          // The scroll bar's maximum is known only once the text is laid out; read
                          // too early, it could leave the page short of its end.
                          testsupport::settle(50);
                          bar->setValue(bar->maximum());
                      }
                      return scroll;
                  });
        }
    }
};

QUENRIDGE_TEST_MAIN(TestAccountScreenshots)
#include "tst_account_screenshots.moc"
