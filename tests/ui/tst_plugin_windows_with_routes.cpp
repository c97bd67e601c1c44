// The windows a plug-in opens for a screen belong to that screen's route. The file picker (a new lead's
// "Upload File", the profile's "Change" picture) and the log screen's "Export File" save dialog close when
// the route ends, whichever way (the logout reply landing, also refused with a 401, the route removed or
// replaced, the window closed), also while Qt's dialog waits in a message box of its own ("file not
// found", "already exists"): no window stays over what comes next, the sign-in screen's user-name field
// takes a click, the process goes on, and nothing chosen reaches anybody. A file chosen while the screen
// is there reaches it; one chosen on the turn the route goes reaches nobody.

#include "test_main.h"

#include "../modules/faxsms/faxsms_fixture.h"

#include "modules/AppCubit/app_cubit.h"
#include "modules/leads/lead_form.h"
#include "modules/leads/leads_module.h"
#include "modules/login/login_screen.h"
#include "modules/logs/log_screen.h"
#include "modules/profile/profile_screen.h"
#include "core/detach.h"
#include "core/session.h"
#include "registrations.h"
#include "shared/local/app_logger.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

enum class Picker {
    Upload,  // the new lead's attachment sheet, "Upload File"
    Picture, // the profile page's "Change"
    Export,  // the log screen's "Export File", a save dialog
};

enum class WindowEnding {
    SignOut,      // the logout reply lands: the sign-in screen replaces every route
    Refused,      // the logout reply is a 401: the same
    Removed,      // the route is removed from below the top
    Replaced,     // another screen takes the route's place
    WindowClosed, // the window (the root and its navigator) goes
};

const char* pickerName(Picker picker)
{
    switch (picker) {
    case Picker::Upload:
        return "upload file";
    case Picker::Picture:
        return "profile picture";
    case Picker::Export:
        return "export file";
    }
    return "";
}

// The real file-selection and share plug-ins, their windows over the session's root window.
class Plugins {
public:
    explicit Plugins(QWidget* view)
        : selector_("FileSelectorPlugin", channels::messenger(), view)
        , share_("SharePlugin", channels::messenger(), view)
    {
        FileSelectorPluginRegisterWithRegistrar(&selector_);
        SharePluginRegisterWithRegistrar(&share_);
    }
    ~Plugins()
    {
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel, {});
        channels::messenger().setMethodHandler(plugins::kShareChannel, {});
    }

private:
    engine::PluginRegistrar selector_;
    engine::PluginRegistrar share_;
};

// The windows shown but the root's; the shown file dialog among them.
QList<QWidget*> shownWindows(const std::unique_ptr<ui::Root>& root)
{
    QList<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !(root && window == root->window()))
            shown.append(window);
    return shown;
}

QString namesOf(const QList<QWidget*>& windows)
{
    QStringList names;
    for (const QWidget* window : windows)
        names << QString::fromLatin1(window->metaObject()->className()) + u' ' + window->objectName();
    return names.join(QStringLiteral(", "));
}

QFileDialog* shownFileDialog()
{
    QFileDialog* found = nullptr;
    [[maybe_unused]] const bool shown = QTest::qWaitFor(
        [&found] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        },
        5000);
    return found;
}

QMessageBox* shownBox()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

// Opens the picker from its screen as the user does; answers the screen.
QWidget* openPicker(Picker picker, faxtest::Session& session)
{
    switch (picker) {
    case Picker::Upload: {
        auto* form = session.open(new LeadsCreateScreen);
        QWidget* sheet = form->showAttachmentDialog();
        testsupport::settle(50);
        if (auto* upload = sheet->findChild<QToolButton*>(QStringLiteral("uploadFileEntry")))
            upload->click();
        return form;
    }
    case Picker::Picture: {
        auto* profile = session.open(new ProfileScreen);
        profile->changeButton()->click();
        return profile;
    }
    case Picker::Export: {
        auto* logs = session.open(new LogScreen);
        if (auto* button = logs->findChild<QPushButton*>(QStringLiteral("Export File")))
            button->click();
        return logs;
    }
    }
    return nullptr;
}

// Starts the sign-out with its reply held (refused with a 401 when asked): it lands once let through.
void holdTheSignOut(faxtest::Session& session, bool refused)
{
    if (refused)
        session.server().setOverride(QStringLiteral("api/logout"), {.status = 401, .body = R"({"message":"Unauthenticated."})"});
    session.server().hold(QStringLiteral("api/logout"));
    QWidget* anchor = session.navigator()->topScreen();
    detach(AppCubit::get(anchor)->logout(anchor));
    QTRY_COMPARE(session.server().requestsTo(QStringLiteral("api/logout")).size(), 1);
}

void endTheRoute(WindowEnding ending, faxtest::Session& session, QWidget* screen)
{
    switch (ending) {
    case WindowEnding::SignOut:
    case WindowEnding::Refused:
        session.server().release(QStringLiteral("api/logout"));
        break;
    case WindowEnding::Removed:
        session.navigator()->removeRouteOf(screen);
        break;
    case WindowEnding::Replaced:
        detach(session.navigator()->pushReplacement(new QLabel(QStringLiteral("next"))));
        break;
    case WindowEnding::WindowClosed:
        session.root.reset();
        break;
    }
}

// Types the file's name as the user does (selectFile() leaves a focused name field as it is).
void typeName(QFileDialog* dialog, const QString& name)
{
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        field->setText(name);
}

// Presses Open (Save) on a name that makes Qt's dialog ask in a message box of its own, and runs `during`
// inside that box's wait. Answers whether the box was up; a box still up after a while is closed, so
// that a test of a window that stays fails rather than waits.
bool insideItsBox(QFileDialog* dialog, const QString& name, const std::function<void()>& during)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!shownBox())
            return;
        poll.stop();
        seen = true;
        during();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QMessageBox* box = shownBox())
            box->reject();
    });
    poll.start();
    watchdog.start(8000);
    typeName(dialog, name);
    QMetaObject::invokeMethod(dialog, "accept"); // returns once the box's wait has
    return seen;
}

// The sign-in screen's user-name field takes a click made on the window.
bool userNameTakesAClick(ui::Root& root)
{
    auto* login = qobject_cast<LoginScreen*>(root.navigator()->topScreen());
    if (!login)
        return false;
    QLineEdit* field = login->usernameController();
    struct Presses : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } presses;
    field->installEventFilter(&presses);
    root.activateWindow();
    QTest::qWait(20);
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, field->mapTo(&root, field->rect().center()));
    [[maybe_unused]] const bool focused = QTest::qWaitFor([field] { return field->hasFocus(); }, 1000);
    field->removeEventFilter(&presses);
    return presses.count == 1 && field->hasFocus();
}

} // namespace

class TestPluginWindowsWithRoutes : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        leads::registerModule();
        AppCubit::setLogoutTimeout(5s);
    }

    // The picker or the save dialog open, or waiting in its own message box, as its route ends.
    void pickerEndsWithItsRoute_data()
    {
        QTest::addColumn<int>("picker");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("box");
        const std::pair<const char*, WindowEnding> endings[] = {{"logout lands", WindowEnding::SignOut},
                                                                {"logout refused 401", WindowEnding::Refused},
                                                                {"route removed", WindowEnding::Removed},
                                                                {"route replaced", WindowEnding::Replaced},
                                                                {"window closed", WindowEnding::WindowClosed}};
        for (Picker picker : {Picker::Upload, Picker::Picture, Picker::Export})
            for (const auto& [name, ending] : endings)
                for (bool box : {false, true})
                    if (!box || ending != WindowEnding::Refused)
                        QTest::addRow("%s, %s%s", pickerName(picker), name, box ? ", its message box up" : "")
                            << int(picker) << int(ending) << box;
    }
    void pickerEndsWithItsRoute()
    {
        QFETCH(int, picker);
        QFETCH(int, ending);
        QFETCH(bool, box);
        faxtest::Session session;
        Plugins plugins(session.root.get());
        if (WindowEnding(ending) == WindowEnding::SignOut || WindowEnding(ending) == WindowEnding::Refused)
            holdTheSignOut(session, WindowEnding(ending) == WindowEnding::Refused);
        const std::optional<QString> chosenBefore = AppCubit::get()->chosenImage();
        // A file that is there, and a name that is not: the open dialogs' box says "not found", the save
        // dialog's asks whether to replace the one that is there.
        const QString there = session.file(QStringLiteral("there.pdf"), "%PDF-1.4 there");
        const QString name = Picker(picker) == Picker::Export ? there : session.world.filePath(QStringLiteral("missing.pdf"));

        QWidget* screen = openPicker(Picker(picker), session);
        QPointer<QWidget> alive(screen);
        QPointer<QFileDialog> dialog = shownFileDialog();
        QVERIFY(dialog);
        QCOMPARE(Picker(picker) == Picker::Export, dialog->acceptMode() == QFileDialog::AcceptSave);
        if (box) {
            QVERIFY(insideItsBox(dialog, name, [&] { endTheRoute(WindowEnding(ending), session, screen); }));
        } else {
            endTheRoute(WindowEnding(ending), session, screen);
        }

        QTRY_VERIFY(!alive);
        QTRY_VERIFY2(shownWindows(session.root).isEmpty(), qPrintable(namesOf(shownWindows(session.root))));
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(!dialog);
        switch (WindowEnding(ending)) {
        case WindowEnding::SignOut:
        case WindowEnding::Refused:
            QTRY_VERIFY(qobject_cast<LoginScreen*>(session.navigator()->topScreen()));
            QCOMPARE(session.navigator()->depth(), 1);
            QVERIFY(!Session::instance().signedIn());
            QVERIFY(userNameTakesAClick(*session.root));
            break;
        case WindowEnding::Removed:
            QCOMPARE(session.navigator()->topName(), QStringLiteral("home"));
            break;
        case WindowEnding::Replaced:
            QCOMPARE(qobject_cast<QLabel*>(session.navigator()->topScreen())->text(), QStringLiteral("next"));
            break;
        case WindowEnding::WindowClosed:
            QVERIFY(!session.root);
            break;
        }
        if (session.root)
            QCOMPARE(session.navigator()->popupCount(), 0);
        // Nothing was chosen for anybody: no picture taken, the file there not replaced.
        testsupport::settle(50);
        QCOMPARE(AppCubit::get()->chosenImage(), chosenBefore);
        QFile kept(there);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 there"));
    }

    // What the dialog answers while its screen is there reaches the screen; a file chosen on the turn
    // the route goes reaches nobody.
    void pickerAnswersItsScreen_data()
    {
        QTest::addColumn<int>("picker");
        QTest::addColumn<QString>("answer");
        for (Picker picker : {Picker::Upload, Picker::Picture, Picker::Export})
            for (const char* answer : {"chosen", "cancelled"})
                QTest::addRow("%s, %s", pickerName(picker), answer) << int(picker) << QString::fromLatin1(answer);
        QTest::newRow("upload file, chosen as the route goes") << int(Picker::Upload) << "chosen as the route goes";
        QTest::newRow("profile picture, chosen as the route goes") << int(Picker::Picture) << "chosen as the route goes";
    }
    void pickerAnswersItsScreen()
    {
        QFETCH(int, picker);
        QFETCH(QString, answer);
        faxtest::Session session;
        Plugins plugins(session.root.get());
        const std::optional<QString> chosenBefore = AppCubit::get()->chosenImage();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = session.world.filePath(QStringLiteral("face.png"));
        QVERIFY(picture.save(file));
        const QString target = scratch.filePath(QStringLiteral("exported-%1.txt").arg(QTest::currentDataTag()).replace(u' ', u'-'));

        QWidget* screen = openPicker(Picker(picker), session);
        QPointer<QWidget> alive(screen);
        QPointer<QFileDialog> dialog = shownFileDialog();
        QVERIFY(dialog);
        typeName(dialog, Picker(picker) == Picker::Export ? target : file);
        if (answer == QLatin1String("cancelled")) {
            dialog->reject();
        } else {
            QMetaObject::invokeMethod(dialog, "accept");
            if (answer == QLatin1String("chosen as the route goes"))
                session.navigator()->removeRouteOf(screen);
        }
        QTRY_VERIFY(!dialog);
        testsupport::settle(100);
        const bool reaches = answer == QLatin1String("chosen");
        switch (Picker(picker)) {
        case Picker::Upload:
            if (alive)
                QCOMPARE(static_cast<LeadForm*>(screen)->pickedFiles(), reaches ? QStringList{file} : QStringList());
            break;
        case Picker::Picture:
            // A picture chosen opens the editor over the page (the processing notice under it).
            QCOMPARE(AppCubit::get()->chosenImage(), reaches ? std::optional(file) : chosenBefore);
            QCOMPARE(session.navigator()->popupCount(), reaches ? 2 : 0);
            while (session.navigator()->popupCount() > 0)
                session.navigator()->pop();
            break;
        case Picker::Export:
            QCOMPARE(QFile::exists(target), reaches);
            break;
        }
        QCOMPARE(bool(alive), answer != QLatin1String("chosen as the route goes"));
        testsupport::settle(50);
        QVERIFY2(shownWindows(session.root).isEmpty(), qPrintable(namesOf(shownWindows(session.root))));
    }
};

QUENRIDGE_TEST_MAIN(TestPluginWindowsWithRoutes)
#include "tst_plugin_windows_with_routes.moc"
