// The account pages against the devserver: settings with the language sheet, the profile page with
// its saves and the deletion dialog, the FAQ list and the terms page.
#include "test_main.h"
#include "shared/components/constants.h"
#include "core/channels.h"
#include "core/clock.h"
#include "generated/l10n.h"
#include "modules/login/login_screen.h"
#include "modules/profile/profile_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/settings/account_parts.h"
#include "modules/settings/settings_screen.h"
#include "shared/components/components.h"
#include "widgets/html/note_html_view.h"

#include "account_fixture.h"
#include "plugin_api.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using accounttest::AccountSession;
using accounttest::formValue;
using devserver::Override;

namespace {

// Looks a settings row up by its accessible name, which is the label in the current interface
// language. After a language switch the caller must therefore pass the translated label, or the
// result is null.
QPushButton* entry(QWidget* settings, const QString& label)
{
    for (auto* row : settings->findChildren<QPushButton*>(QStringLiteral("settingItem")))
        if (row->accessibleName() == label)
            return row;
    return nullptr;
}

// Labels come back in the order findChildren walks the widget tree. Callers compare the whole
// list, so a missing, extra or moved row makes the comparison fail.
QStringList entryLabels(QWidget* settings)
{
    QStringList labels;
    for (auto* row : settings->findChildren<QPushButton*>(QStringLiteral("settingItem")))
        labels << row->accessibleName();
    return labels;
}

// Tells an absent field from one sent empty, which formValue cannot do because it returns an empty
// string for both. Only the key is looked up, so the '+' signs that formOf turns into spaces do
// not matter here.
bool formHas(const devserver::Request& request, const char* key)
{
    return QUrlQuery(QString::fromUtf8(request.body)).hasQueryItem(QLatin1String(key));
}

} // namespace

// Each test drives real widgets with simulated clicks and keys, then checks three places: the
// navigator (depth, popups, top page), the requests the devserver recorded, and the values kept by
// CacheHelper. Qt Test calls init and cleanup around every test function and every data row, so
// each starts with its own session and an empty request list. Tests that need another user replace
// the session themselves.
class TestAccountPages : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountSession> s;

    // Counts from the start of the session, so a size of 1 means one save in the whole test, not
    // one since the last check.
    QList<devserver::Request> profileRequests() const { return s->server->requestsTo("api/updateUserProfile"); }

    // Returns a page whose fields are filled. The name field serves as the sign of that, so this
    // helper suits only a session with a stored user; without one the name stays empty.
    ProfileScreen* openProfile()
    {
        auto* profile = s->open(new ProfileScreen);
        // The spy is attached after the page was pushed and the event loop ran once, so the signal
        // may already have been emitted. Checking the field first avoids waiting five seconds for
        // a signal that will not come again.
        QSignalSpy prepared(profile, &ProfileScreen::prepared);
        if (profile->nameController->text().isEmpty())
            prepared.wait(5000);
        return profile;
    }

    // Returns the page once its request has finished, whether it succeeded or failed. Overrides
    // for api/index must be set before this call, because opening the page sends the request.
    FAQScreen* openFaq()
    {
        auto* faq = s->open(new FAQScreen);
        // No events run between attaching the spy and asking isLoading, so a reply cannot slip in
        // unnoticed between the two.
        QSignalSpy loaded(faq, &FAQScreen::loaded);
        if (faq->isLoading())
            loaded.wait(5000);
        return faq;
    }

    // The questions of the list, in order; the empty-list text when there is none.
    QStringList shownQuestions(FAQScreen* faq) const
    {
        QStringList questions;
        // A null list means the page shows its empty text instead. Returning that text in the same
        // form lets faqReplies compare both outcomes against a single column.
        if (!faq->list()) {
            if (auto* empty = faq->findChild<QLabel*>("faqEmpty"))
                questions << empty->text();
            return questions;
        }
        for (auto* view : faq->list()->findChildren<NoteHtmlView*>("faqQuestion"))
            questions << view->toPlainText();
        return questions;
    }

private slots:
    void init()
    {
        // The constructor cannot use QVERIFY to stop a test, so it records the result of the
        // sign-in in opened, and that is checked here. When the check fails, Qt Test does not run
        // the test function.
        s = std::make_unique<AccountSession>();
        QVERIFY(s->opened);
    }
    void cleanup()
    {
        // The channel handler and the version source are set through static calls and do not
        // belong to the session, so they would carry over into the next test. Clearing them here
        // also covers tests that stopped early at a failed check.
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel, {});
        SettingsScreen::setVersionSource({});
        s.reset();
    }

    // ---- settings -------------------------------------------------------------------------------

    void settingsEntries()
    {
        // The source is set before the screen is built, so the label can be compared with a fixed
        // version. The page puts "v " in front: "2.0.1" is shown as "v 2.0.1".
        SettingsScreen::setVersionSource([] { return QStringLiteral("2.0.1"); });
        auto* settings = s->open(new SettingsScreen);
        QCOMPARE(entryLabels(settings),
                 (QStringList{"Account information", "Logs Configurations", "Language", "FAQ", "Refund Policy", "Logs"}));
        // The label may appear only after the event loop has run, hence the polling check before
        // its text is read.
        QTRY_VERIFY(settings->findChild<QLabel*>("versionLabel"));
        QCOMPARE(settings->findChild<QLabel*>("versionLabel")->text(), QStringLiteral("v 2.0.1"));
    }

    // "Language" opens only the sheet; every other entry pushes its page.
    void entryTaps_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("page"); // object name of the page pushed; empty: none
        QTest::newRow("account information") << "Account information"
                                             << "ProfileScreen";
        QTest::newRow("FAQ") << "FAQ"
                             << "FAQScreen";
        QTest::newRow("refund policy") << "Refund Policy"
                                       << "RefundPolicyScreen";
        QTest::newRow("logs") << "Logs"
                              << "";
        QTest::newRow("language") << "Language"
                                  << "";
    }
    void entryTaps()
    {
        QFETCH(QString, label);
        QFETCH(QString, page);
        auto* settings = s->open(new SettingsScreen);
        // Taken after the settings page was pushed, so a later depth + 1 means that the tap added
        // one page on top of settings.
        const int depth = s->navigator()->depth();
        QTest::mouseClick(entry(settings, label), Qt::LeftButton);
        QTest::qWait(0);
        // The sheet is a popup, not a route: the depth stays the same and the popup count goes
        // from 0 to 1.
        if (label == "Language") {
            QCOMPARE(s->navigator()->depth(), depth);
            QCOMPARE(s->navigator()->popupCount(), 1);
            QVERIFY(s->navigator()->topPopup()->findChild<QWidget*>("langSheet"));
            return;
        }
        QCOMPARE(s->navigator()->popupCount(), 0);
        QCOMPARE(s->navigator()->depth(), depth + 1);
        QVERIFY(s->top() != settings);
        // The "Logs" row leaves page empty. For it the test checks only that some other page was
        // pushed, not which one.
        if (!page.isEmpty())
            QCOMPARE(s->top()->objectName(), page);
    }

    // One tap on a language row sends one request; the interface follows only an accepted switch.
    void languageSheet_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused with 404") << 404;
    }
    void languageSheet()
    {
        QFETCH(int, status);
        // The session stores "en" at sign-in. Removing it gives the sheet no stored language, so a
        // check mark seen later can only come from the tap.
        QVERIFY(QCoro::waitFor(CacheHelper::removeData("lang", session::Work::now())));
        // The override must be in place before the tap. The accepted row uses the devserver's own
        // reply.
        if (status != 200)
            s->server->setOverride("api/updateLang", {.status = status, .body = R"({"message":"Not found"})"});
        auto* settings = s->open(new SettingsScreen);
        QTest::mouseClick(entry(settings, "Language"), Qt::LeftButton);
        // A QPointer becomes null when the widget is deleted, so the later QVERIFY(sheet) shows
        // that the sheet outlived the switch.
        QPointer<QWidget> sheet = s->navigator()->topPopup();
        QVERIFY(sheet);
        // The languages the open sheet ticks.
        auto checked = [this] {
            // Asks the navigator for the top popup on each call, so the same lambda serves the
            // first sheet and the one opened again. With no popup open it returns an empty list.
            // isHidden reads the mark's own hidden flag, whatever the state of its parents.
            QStringList codes;
            QWidget* open = s->navigator()->topPopup();
            for (const char* code : {"en", "ar"})
                if (open && !open->findChild<QWidget*>(QStringLiteral("langItem_") + code)->findChild<QLabel*>("langCheck")->isHidden())
                    codes << code;
            return codes;
        };
        QCOMPARE(checked(), QStringList()); // no language stored: no check mark

        QTest::mouseClick(sheet->findChild<QPushButton*>("langItem_ar"), Qt::LeftButton);
        // Waits until the cubit has left its loading state, so the reply has been handled before
        // the request count and the check marks are read.
        QTRY_VERIFY(!s->cubit()->is<AppStates::AppLoadingChangeLanguageServerState>());
        QCOMPARE(s->server->requestsTo("api/updateLang").size(), 1);
        QTest::qWait(0);
        // The sheet does not close by itself; its check mark follows an accepted switch.
        QVERIFY(sheet);
        QCOMPARE(s->navigator()->popupCount(), 1);
        QCOMPARE(checked(), status == 200 ? QStringList{"ar"} : QStringList());
        s->navigator()->closePopup(sheet);
        QTRY_COMPARE(s->navigator()->popupCount(), 0);
        // Opened again, the sheet ticks the stored language.
        QTest::mouseClick(entry(settings, status == 200 ? S::of(settings).language() : QStringLiteral("Language")), Qt::LeftButton);
        QTRY_COMPARE(s->navigator()->popupCount(), 1);
        // The ticks are saved before the sheet closes, because checked() reads the top popup and
        // would return an empty list afterwards.
        const QStringList ticked = checked();
        s->navigator()->closePopup(s->navigator()->topPopup());
        QTest::qWait(0);
        if (status == 200) {
            QCOMPARE(ticked, QStringList{"ar"});
            const S& ar = S::of(settings);
            // Only three of the six labels are expected from the translations. "Logs
            // Configurations", "FAQ" and "Logs" stay the same in both languages.
            QCOMPARE(entryLabels(settings),
                     (QStringList{ar.account_information(), "Logs Configurations", ar.language(), "FAQ", ar.refund_policy(), "Logs"}));
            // Guards the comparison above: if the locale had not changed, both sides would hold
            // the English text and still be equal.
            QVERIFY(ar.account_information() != QStringLiteral("Account information"));
            // In a right-to-left layout the arrows must point left. The refused case below checks
            // the opposite.
            for (auto* arrow : settings->findChildren<QLabel*>("settingArrow"))
                QVERIFY(arrow->property("pointsLeft").toBool());
            QCOMPARE(settings->findChild<QLabel*>("settingTitle")->text(), QStringLiteral("SETTINGS"));
            QCOMPARE(settings->layoutDirection(), Qt::RightToLeft);
            s->root->setLocale("en");
        } else {
            QCOMPARE(ticked, QStringList());
            QCOMPARE(entry(settings, "Account information") != nullptr, true);
            for (auto* arrow : settings->findChildren<QLabel*>("settingArrow"))
                QVERIFY(!arrow->property("pointsLeft").toBool());
        }
    }

    // Logout needs no confirmation and works without a stored token.
    void logoutButton()
    {
        // The token is kept twice, in the cache and in constants::authToken. Both are cleared,
        // since either one left behind would mean the test no longer runs without a token.
        QVERIFY(QCoro::waitFor(CacheHelper::removeData("token", session::Work::now())));
        constants::authToken = std::nullopt;
        auto* settings = s->open(new SettingsScreen);
        QTest::mouseClick(settings->findChild<QPushButton*>("logoutButton"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(s->top()));
        // A depth of 1 shows that sign-in replaced the earlier routes, so there is no page left to
        // go back to. Without a token no logout request is expected.
        QCOMPARE(s->navigator()->depth(), 1);
        QCOMPARE(s->server->requestsTo("api/logout").size(), 0);
    }

    // ---- profile --------------------------------------------------------------------------------

    void profileFields()
    {
        auto* profile = openProfile();
        QCOMPARE(profile->nameController->text(), QStringLiteral("Amira Haddad"));
        QCOMPARE(profile->usernameController->text(), QStringLiteral("admin"));
        // The phone and the picture are in the cache only because AccountSession saves them there;
        // a staff sign-in does not store them.
        QCOMPARE(profile->phoneController->text(), QStringLiteral("+1 416 555 0101"));
        QCOMPARE(profile->emailController->text(), QStringLiteral("admin@demo.example"));
        QCOMPARE(profile->image, QStringLiteral("users/admin.png"));
        QTRY_VERIFY(profile->findChild<account::NetworkImage*>("profilePicture")->isLoaded());

        // Without a stored user: empty fields and the placeholder picture.
        QCoro::waitFor(HiveService::deleteAllData(session::Work::now()));
        // Opened directly rather than through openProfile, which would look at the empty name and
        // wait for the signal. The first profile page is still in the navigator, so the checks go
        // through this new pointer.
        auto* empty = s->open(new ProfileScreen);
        QTRY_VERIFY(empty->findChild<account::NetworkImage*>("profilePicture")->hasFailed());
        QVERIFY(empty->nameController->text().isEmpty());
        QVERIFY(empty->usernameController->text().isEmpty());
        QVERIFY(empty->image.isEmpty());
    }

    // Enter in the e-mail field sends it with the stored name and phone; the page stays.
    void enterSendsOneField()
    {
        auto* profile = openProfile();
        profile->emailController->setText("amira@demo.example");
        QTest::keyClick(profile->emailController, Qt::Key_Return);
        // Return triggers the save by itself, without a button. Name and phone go along with their
        // stored values, while the user name is left out of the request.
        QTRY_COMPARE(profileRequests().size(), 1);
        const auto request = profileRequests().first();
        QCOMPARE(formValue(request, "email"), QStringLiteral("amira@demo.example"));
        QCOMPARE(formValue(request, "name"), QStringLiteral("Amira Haddad"));
        QCOMPARE(formValue(request, "phone"), QStringLiteral("+1 416 555 0101"));
        QVERIFY(!formHas(request, "username"));
        // Polled, because the request is recorded by the server before the page has handled the
        // reply and updated the cache.
        QTRY_COMPARE(CacheHelper::getString("email"), QStringLiteral("amira@demo.example"));
        QCOMPARE(s->top(), profile);
    }

    // The password section's Save: "Successfully!" only once the server has accepted the change; a
    // refusal shows the server's message and keeps the page and what was typed.
    void passwordSave_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bar"); // the message bar shown; empty: none
        QTest::addColumn<bool>("sent");
        QTest::newRow("accepted") << "s3cret-pass" << 200 << "Successfully!" << true;
        // An empty password is valid here and means that it is not being changed: the save goes
        // out with name and user name, and the password key is absent.
        QTest::newRow("empty password: name and user name only") << "" << 200 << "Successfully!" << true;
        QTest::newRow("refused") << "s3cret-pass" << 422 << "The password is too common." << true;
        // "abc" is stopped by the length check in the form, so the status in this row is never
        // used.
        QTest::newRow("too short") << "abc" << 200 << "" << false;
    }
    void passwordSave()
    {
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, bar);
        QFETCH(bool, sent);
        if (status != 200)
            s->server->setOverride("api/updateUserProfile", {.status = status, .body = R"({"message":"The password is too common."})"});
        auto* profile = openProfile();
        // Tab 1 holds the security fields, and the password section has to be opened with its
        // button before its Save can be clicked.
        profile->tabBar()->setCurrentIndex(1);
        QTest::mouseClick(profile->resetPasswordButton(), Qt::LeftButton);
        QVERIFY(profile->showPasswordSection);
        profile->passwordController->setText(password);
        QTest::mouseClick(profile->passwordSaveButton(), Qt::LeftButton);
        QVERIFY(s->barTexts().isEmpty()); // nothing is claimed before the server answers

        if (!sent) {
            QCOMPARE(profile->passwordField()->errorText(), S::of(profile).validate_password_length());
            // Allows 50 ms for a wrongly sent request to reach the server; an immediate count
            // would be 0 in either case.
            QTest::qWait(50);
            QCOMPARE(profileRequests().size(), 0);
            return;
        }
        // Compares the complete list, so a second bar, or "Successfully!" shown next to a refusal,
        // fails the test.
        QTRY_COMPARE(s->barTexts(), QStringList{bar});
        const auto request = profileRequests().first();
        QCOMPARE(formValue(request, "name"), QStringLiteral("Amira Haddad"));
        QCOMPARE(formValue(request, "username"), QStringLiteral("admin"));
        QCOMPARE(formHas(request, "password"), !password.isEmpty());
        QCOMPARE(s->top(), profile);
        // An accepted save clears the field. After a refusal the typed password stays, so the user
        // can correct it.
        QCOMPARE(profile->passwordController->text(), status == 200 ? QString() : password);
    }

    // Account Details Save closes the page once the server accepts; a refusal keeps it with the input.
    void detailsSave_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 422;
    }
    void detailsSave()
    {
        QFETCH(int, status);
        if (status != 200)
            s->server->setOverride("api/updateUserProfile",
                                   {.status = status, .body = R"({"message":"The email must be a valid email address."})"});
        auto* profile = openProfile();
        // Closing the page may delete it. The pointer then turns null, which still differs from
        // the top screen, so the check below never touches a deleted page.
        QPointer<ProfileScreen> alive(profile);
        profile->emailController->setText("amira@new.example");
        QTest::mouseClick(profile->detailsSaveButton(), Qt::LeftButton);
        QCOMPARE(s->top(), profile); // not before the answer
        if (status == 200) {
            QTRY_VERIFY(s->top() != alive.data());
            // By the time the page has closed, the new address must already be in the cache; this
            // is read once, without polling.
            QCOMPARE(CacheHelper::getString("email"), QStringLiteral("amira@new.example"));
        } else {
            QTRY_COMPARE(s->barTexts(), QStringList{"The email must be a valid email address."});
            QCOMPARE(s->top(), profile);
            QCOMPARE(profile->emailController->text(), QStringLiteral("amira@new.example"));
            // The cache still holds the address from sign-in: a refused save must not leave the
            // typed value behind as if it were stored.
            QCOMPARE(CacheHelper::getString("email"), QStringLiteral("admin@demo.example"));
        }
    }

    // The Security Save with an empty user name shows the message, sends nothing and closes the page.
    void securitySaveInvalid()
    {
        auto* profile = openProfile();
        QPointer<ProfileScreen> alive(profile);
        profile->tabBar()->setCurrentIndex(1);
        profile->usernameController->clear();
        QTest::mouseClick(profile->securitySaveButton(), Qt::LeftButton);
        // Read straight after the click, while the page still exists. From the next line on only
        // the QPointer is used, because the page closes.
        QCOMPARE(profile->usernameField()->errorText(), QStringLiteral("Please enter your username"));
        QTRY_VERIFY(s->top() != alive.data());
        QTest::qWait(50);
        QCOMPARE(profileRequests().size(), 0);
    }

    // With a chosen picture, the Security Save sends the picture and the typed user name; the picture is
    // then forgotten, so no later save uploads it again.
    void securitySaveSendsChosenPicture()
    {
        // A real image file is written to the session's scratch folder, so the later steps have
        // something to load and upload.
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = s->scratch.root() + "/chosen.png";
        QVERIFY(image.save(path));
        // Takes the place of the system's file dialog by answering with the path at once. The path
        // is captured by value because the handler stays registered until cleanup, after this
        // function's locals are gone.
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel,
                                               [path](const std::string&, const boost::json::value&, engine::Reply reply) {
                                                   reply(engine::MethodResult::success(boost::json::value(path.toStdString())));
                                               });
        auto* profile = openProfile();
        QTest::mouseClick(profile->changeButton(), Qt::LeftButton);
        QWidget* layer = nullptr;
        // The layer is fetched anew on each poll, since the top popup may at first be absent or
        // lack the cancel button. When the loop ends, layer points to the popup that has it.
        QTRY_VERIFY((layer = s->navigator()->topPopup()) && layer->findChild<QPushButton*>("cancelEdit"));
        QTest::mouseClick(layer->findChild<QPushButton*>("cancelEdit"), Qt::LeftButton);
        QTRY_COMPARE(s->navigator()->popupCount(), 0);
        // Cancelling the edit drops only the editing step; the picture as picked remains the
        // chosen one.
        QCOMPARE(s->cubit()->chosenImage(), path);

        profile->tabBar()->setCurrentIndex(1);
        profile->usernameController->setText(QStringLiteral("ada.new"));
        QTest::mouseClick(profile->securitySaveButton(), Qt::LeftButton);
        QTRY_COMPARE(profileRequests().size(), 1);
        const auto request = profileRequests().first();
        // The form carries a server path, not the local one, so the upload has to finish before
        // the profile request is built. One upload and one profile request are expected.
        QVERIFY(formValue(request, "image").startsWith("users/uploads/"));
        QCOMPARE(formValue(request, "username"), QStringLiteral("ada.new"));
        QCOMPARE(s->server->requestsTo("api/upload-image").size(), 1);
        QVERIFY(!s->cubit()->chosenImage());
    }

    // "Remove" empties the stored picture at once and sends the removal.
    void removePicture()
    {
        auto* profile = openProfile();
        QTest::mouseClick(profile->removeButton(), Qt::LeftButton);
        // Checked right after the click, before any waiting, so the cache is changed without the
        // server's answer. The key keeps an empty text; it is not removed.
        QCOMPARE(CacheHelper::getString("image"), QString());
        QTRY_COMPARE(profileRequests().size(), 1);
        // The removal is sent as the literal word "unknown" in the image field, not as an empty
        // value.
        QCOMPARE(formValue(profileRequests().first(), "image"), QStringLiteral("unknown"));
    }

    // The eye flips the obscuring only while the field holds text.
    void passwordEye()
    {
        auto* profile = openProfile();
        profile->tabBar()->setCurrentIndex(1);
        QTest::mouseClick(profile->resetPasswordButton(), Qt::LeftButton);
        // The starting value is read instead of assumed, so the test works from either state. If
        // it was hidden, the second click must give the Normal echo mode, otherwise Password.
        const bool before = s->cubit()->passwordHidden();
        QTest::mouseClick(profile->passwordField()->suffixButton(), Qt::LeftButton);
        QCOMPARE(s->cubit()->passwordHidden(), before);
        profile->passwordController->setText("abcdefg");
        QTest::mouseClick(profile->passwordField()->suffixButton(), Qt::LeftButton);
        QCOMPARE(s->cubit()->passwordHidden(), !before);
        QCOMPARE(profile->passwordController->echoMode(), before ? QLineEdit::Normal : QLineEdit::Password);
        // Flipping once more restores the earlier value, whichever it was.
        s->cubit()->changePasswordVisibility(); // back as it was for the next test
    }

    // ---- deletion dialog ------------------------------------------------------------------------

    void deletionDialogBorders_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("customer"); // customers see blue borders, staff purple
        QTest::newRow("customer: blue") << "customer" << true;
        QTest::newRow("staff: purple") << "staff" << false;
    }
    void deletionDialogBorders()
    {
        QFETCH(QString, user);
        QFETCH(bool, customer);
        // The old session is destroyed first. Assigning directly would build the new world while
        // the old one, with its server and scratch folders, still existed.
        s.reset();
        s = std::make_unique<AccountSession>(user);
        auto* profile = openProfile();
        profile->tabBar()->setCurrentIndex(1);
        QTest::mouseClick(profile->deleteAccountButton(), Qt::LeftButton);
        QWidget* dialog = s->navigator()->topPopup();
        QVERIFY(dialog);
        // The buttons carry the audience as a property, so the test reads that instead of
        // comparing painted colours.
        for (const char* name : {"cancelDelete", "confirmDelete"})
            QCOMPARE(dialog->findChild<QPushButton*>(name)->property("customer").toBool(), customer);
        QCOMPARE(dialog->findChild<QPushButton*>("cancelDelete")->text(), S::of(profile).cancel().toUpper());
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelDelete"), Qt::LeftButton);
        QCOMPARE(s->navigator()->popupCount(), 0);
        // Gives a wrongly sent deletion request time to arrive before the count is taken.
        QTest::qWait(50);
        QCOMPARE(s->server->requestsTo("api/deleteUser").size(), 0);
    }

    // The dialog closes at once; the reply arrives later and still replaces every route by sign-in.
    void deletionAfterDialogCloses()
    {
        // The delay of 200 ms opens a gap between closing the dialog and the reply. Without it the
        // checks on the unchanged page could race with the switch to sign-in.
        s->server->setOverride(
            "api/deleteUser",
            {.status = 200, .body = R"({"status":true,"message":"deleted","data":null})", .delay = std::chrono::milliseconds(200)});
        auto* profile = openProfile();
        profile->tabBar()->setCurrentIndex(1);
        QTest::mouseClick(profile->deleteAccountButton(), Qt::LeftButton);
        QTest::mouseClick(s->navigator()->topPopup()->findChild<QPushButton*>("confirmDelete"), Qt::LeftButton);
        QCOMPARE(s->navigator()->popupCount(), 0);
        QCOMPARE(s->top(), profile);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(s->top()), 5000);
        QCOMPARE(s->navigator()->depth(), 1);
        // Deleting the account also removes the stored user.
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser")));
    }

    // ---- FAQ ------------------------------------------------------------------------------------

    // Staff see every question of the first page; customers only those marked 2.
    void faqAudience_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("count");
        // Ten is the page size asked for with result_number=10. The customer gets the same page,
        // of which five entries pass the filter.
        QTest::newRow("staff") << "admin" << 10;
        QTest::newRow("customer") << "customer" << 5;
    }
    void faqAudience()
    {
        QFETCH(QString, user);
        QFETCH(int, count);
        s.reset();
        s = std::make_unique<AccountSession>(user);
        auto* faq = openFaq();
        const auto requests = s->server->requestsTo("api/index");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        // Compared as text, so the order of the parameters counts as well as their values.
        QCOMPARE(requests.first().query.toString(), QStringLiteral("page=1&model=FAQ&result_number=10"));
        QCOMPARE(requests.first().header("Authorization"), "Bearer " + CacheHelper::getString("token")->toUtf8());
        const QStringList questions = shownQuestions(faq);
        QCOMPARE(questions.size(), count);
        QCOMPARE(questions.first(), QStringLiteral("How do I open a new ticket?"));
        if (user == "customer")
            QVERIFY(!questions.contains("How do I start my shift?"));
        // Checks length and content together: one flag per question shown, and all of them open.
        QCOMPARE(faq->list()->expanded(), QList<bool>(count, true));
    }

    // Replies that cannot be used give the placeholder entry; an empty list gives the empty text.
    void faqReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("shown");
        const QStringList placeholder{"No data"};
        // One bad record spoils the whole reply: "A?" is valid, yet the placeholder is expected
        // instead of a list with one question.
        QTest::newRow("one record with a null id")
            << 200
            << QByteArray(R"({"data":{"data":[{"id":1,"organization_id":1,"to_whom":2,"question":"A?","answer":"a"},)"
                          R"({"id":null,"organization_id":1,"to_whom":2,"question":"B?","answer":"b"}]}})")
            << "admin" << placeholder;
        QTest::newRow("no list under data.data") << 200 << QByteArray(R"({"data":{"rows":[]}})") << "admin" << placeholder;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})") << "admin" << placeholder;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "admin" << placeholder;
        // The reply is well formed, but its only record has to_whom 1 and is filtered out for a
        // customer. This gives the empty text, not the placeholder meant for unusable replies.
        QTest::newRow("customer without questions for customers")
            << 200 << QByteArray(R"({"data":{"data":[{"id":3,"organization_id":1,"to_whom":1,"question":"Staff?","answer":"x"}]}})")
            << "customer" << QStringList{"Sorry, No Data Available!"};
        QTest::newRow("empty list") << 200 << QByteArray(R"({"data":{"data":[]}})") << "admin" << QStringList{"Sorry, No Data Available!"};
    }
    void faqReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, user);
        QFETCH(QStringList, shown);
        s.reset();
        s = std::make_unique<AccountSession>(user);
        s->server->setOverride("api/index", {.status = status, .body = body});
        auto* faq = openFaq();
        QCOMPARE(shownQuestions(faq), shown);
        // The placeholder is an ordinary list entry with its own question and answer, so the
        // answer can be read from the list. The empty text has no list at all.
        if (shown == QStringList{"No data"}) {
            auto* answer = faq->list()->findChild<NoteHtmlView*>("faqAnswerText");
            QCOMPARE(answer->toPlainText(), QStringLiteral("No FAQ data available"));
        }
    }

    // All answers open at first; an arrow folds only its own entry.
    void faqToggle()
    {
        auto* faq = openFaq();
        FAQList* list = faq->list();
        // Indexes start at 0, so this is the third entry. The neighbours at 1 and 3 are checked
        // too, to show that only this one folds.
        QTest::mouseClick(list->toggleButton(2), Qt::LeftButton);
        QList<bool> expected(10, true);
        expected[2] = false;
        QCOMPARE(list->expanded(), expected);
        // Collected once and used after both clicks, which relies on folding to hide the answer
        // widgets in place and not rebuild them.
        const auto answers = list->findChildren<QWidget*>("faqAnswer");
        QVERIFY(answers[2]->isHidden());
        QVERIFY(!answers[1]->isHidden() && !answers[3]->isHidden());
        QTest::mouseClick(list->toggleButton(2), Qt::LeftButton);
        QVERIFY(!answers[2]->isHidden());
    }

    // Covers two rules. A missing or null text gets a default and missing or null files count as
    // none, but a missing or null id or to_whom, or a value of the wrong type, rejects the whole
    // record.
    void faqRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("files");
        QTest::newRow("complete") << QByteArray(
                                         R"({"id":1,"organization_id":2,"to_whom":2,"question":"Q","answer":"A","file":["a.png","b.png"]})")
                                  << true << "Q"
                                  << "A" << 2;
        QTest::newRow("no answer") << QByteArray(R"({"id":1,"organization_id":2,"to_whom":1,"question":"Q"})") << true << "Q"
                                   << "No answer available" << 0;
        QTest::newRow("null question, null files")
            << QByteArray(R"({"id":1,"organization_id":2,"to_whom":1,"question":null,"answer":"A","file":null})") << true
            << "No question available"
            << "A" << 0;
        QTest::newRow("id null") << QByteArray(R"({"id":null,"organization_id":2,"to_whom":1})") << false << ""
                                 << "" << 0;
        QTest::newRow("to_whom missing") << QByteArray(R"({"id":1,"organization_id":2})") << false << ""
                                         << "" << 0;
        // Numbers written as text are not converted: "1" is refused where 1 is accepted.
        QTest::newRow("id as text") << QByteArray(R"({"id":"1","organization_id":2,"to_whom":1})") << false << ""
                                    << "" << 0;
        QTest::newRow("answer a number") << QByteArray(R"({"id":1,"organization_id":2,"to_whom":1,"answer":5})") << false << ""
                                         << "" << 0;
        QTest::newRow("file not a list") << QByteArray(R"({"id":1,"organization_id":2,"to_whom":1,"file":"a.png"})") << false << ""
                                         << "" << 0;
        // A single element of the wrong type is enough to reject the record; it is not skipped.
        QTest::newRow("file with a number") << QByteArray(R"({"id":1,"organization_id":2,"to_whom":1,"file":[1]})") << false << ""
                                            << "" << 0;
    }
    void faqRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(int, files);
        // The parse result is dereferenced without a check, so each row must hold a valid JSON
        // object. Broken JSON belongs in faqReplies.
        const auto faq = FAQ::fromJson(json::parse(json)->as_object());
        QCOMPARE(faq.has_value(), reads);
        // Rejected rows end here, so their question, answer and files columns are only fillers.
        if (!faq)
            return;
        QCOMPARE(faq->question, question);
        QCOMPARE(faq->answer, answer);
        QCOMPARE(faq->files.size(), files);
    }

    // ---- terms ----------------------------------------------------------------------------------

    void termsTexts()
    {
        // The expected sentence, with its trailing space, is 43 characters long; left(43) cuts off
        // the text after it. Without a name the built-in one is used.
        QCOMPARE(RefundPolicyScreen::getParagraphHeader(std::nullopt).left(43),
                 QStringLiteral("Read the terms and conditions of TOLVANE . "));
        // Each missing argument becomes "N/A" on its own. The order is name, e-mail, address, as
        // the "Acme" call below shows.
        QCOMPARE(RefundPolicyScreen::getSection21(std::nullopt, std::nullopt, std::nullopt),
                 QStringLiteral("This website is owned and operated by N/A\nYou may contact us regarding these Terms and Conditions by "
                                "writing or emailing us at the following address: N/A N/A"));
        QVERIFY(RefundPolicyScreen::getSection21("Acme", "a@b.c", "1 Main St").endsWith("address: a@b.c 1 Main St"));
    }

    // The page reads the organisation's name on every state of the account holder, and shows the
    // built-in sections in order with the contact section and the footer last.
    void termsPage()
    {
        // Fixes the year that the footer prints, so the expected "2031" does not depend on the day
        // the test runs.
        Clock::setNow(QDateTime(QDate(2031, 3, 4), QTime(10, 0)));
        auto* terms = s->open(new RefundPolicyScreen);
        // There are 21 entries although the last is numbered 20, so an index cannot be derived
        // from a header's number throughout the list.
        QCOMPARE(terms->sections().size(), 21);
        QCOMPARE(terms->sections().first().value("header"), QStringLiteral("1. Introduction"));
        QCOMPARE(terms->sections().last().value("header"), QStringLiteral("20. Choice of Law and Jurisdiction"));
        QVERIFY(terms->sections()[10].value("body").contains("We make no warranty that:\n    • "));
        // Finds the label again on each call, so it reads the current text even if the page has
        // replaced the widget.
        auto intro = [terms] { return terms->findChild<QLabel*>("policyIntro")->text(); };
        QVERIFY(intro().contains("conditions of Demo Services ."));
        QCOMPARE(terms->findChild<QLabel*>("policyFooter")->text(), QStringLiteral("Demo Services - 2031"));
        const auto headers = terms->findChildren<QLabel*>("sectionHeader");
        // The 21 built-in sections plus the contact section, which is added separately and so is
        // not part of sections().
        QCOMPARE(headers.size(), 22);
        QCOMPARE(headers.last()->text(), QStringLiteral("21. Contact information"));

        // Saving alone emits no cubit state. The two visibility changes that follow provide one,
        // and being a pair they leave the password setting as it was.
        AccountSession::save("organizationName", QStringLiteral("Northwind Care"));
        s->cubit()->changePasswordVisibility();
        s->cubit()->changePasswordVisibility();
        QTest::qWait(0);
        QVERIFY(intro().contains("conditions of Northwind Care ."));
        // The fixed time is set through a static call and would otherwise stay in force for
        // whatever runs after this test.
        Clock::setNow(std::nullopt);
    }
};

QUENRIDGE_TEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
