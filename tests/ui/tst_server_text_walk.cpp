// Server text of any size and shape on every screen: every registered screen opened over a tenant whose
// free texts hold, record after record and field after field, a 2 MB text, 5,000 characters of words,
// 5,000 without a space, an HTML page, a JSON object and a JSON list; the sign-in reply's user fields
// each way, invalid UTF-8 too (the welcome toast, the home header); every form's write refused with such
// a "message"; the day's log with a 2 MB line in the log viewer. What the user sees is judged: the text
// each label, bar or toast is given to lay out is bounded, no widget outside a scrolled area is taller
// than the window, no notice, name or server's words shows markup or a structure (a record's value shows
// as the text it is, literally), and a refused form keeps what was typed.
#include "test_main.h"
#include "core/detach.h"
#include "modules/home/home_widgets.h"
#include "modules/login/cubit/cubit.h"
#include "modules/login/login_screen.h"
#include "modules/logs/log_screen.h"
#include "shared/forms/form_screen.h"
#include "shared/local/app_logger.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/text.h"
#include "ui/toast.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "long_replies.h"
#include "screen_walk.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <array>

namespace {

// The shapes a server's text takes here.
struct Shape {
    const char* name;
    boost::json::value value;
};

const std::array<Shape, 7>& shapes()
{
    static const std::array<Shape, 7> all = [] {
        const QByteArray huge = testsupport::longWords(2 * 1024 * 1024);
        const QByteArray words = testsupport::longWords(5000);
        return std::array<Shape, 7>{
            Shape{"2 MB text", boost::json::string(huge.constData(), std::size_t(huge.size()))},
            Shape{"5,000 characters of words", boost::json::string(words.constData(), std::size_t(words.size()))},
            Shape{"5,000 without a space", boost::json::string(std::string(5000, 'W'))},
            Shape{"HTML page",
                  boost::json::string("<!DOCTYPE html><html><body><div class=\"trace\"><p>Something went <b>wrong</b>.</p>"
                                      "</div></body></html>")},
            Shape{"invalid UTF-8", boost::json::string("Caf\xC3 \xFF\xFE name")},
            Shape{"JSON object", boost::json::object{{"text", "nested"}}},
            Shape{"JSON list", boost::json::array{"one", "two"}},
        };
    }();
    return all;
}

// The most characters of server text a place is given to lay out: a page's worth at most (a label's
// bound; a notice, a name or a one-line place takes far less).
constexpr qsizetype shownBound = ui::plainTextLimit;

// What must never be seen of the shapes: markup, and structures written out.
const QStringList tellTales = {"<!DOCTYPE", "<div", "<p>", "</", "{text", "{\"text", "[one", "[\"one"};

QString nameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    for (const QObject* up = widget->parent(); up; up = up->parent())
        if (!up->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + up->objectName();
            break;
        }
    return name;
}

// Whether the widget lies in a scrolled area (its content may be as long as it likes).
bool scrolled(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(up))
            return true;
    return false;
}

// What a text shown to the user gives away: too long to have been bounded, or (`told`: a notice, a name,
// a server's words) markup or a structure.
QStringList textFindings(const QString& where, const QString& text, bool told = true)
{
    QStringList found;
    if (text.size() > shownBound)
        found << QStringLiteral("%1 lays out %2 characters").arg(where).arg(text.size());
    for (const QString& tale : told ? tellTales : QStringList())
        if (text.contains(tale)) {
            found << QStringLiteral("%1 shows %2: %3").arg(where, tale, text.left(80));
            break;
        }
    return found;
}

// What the user sees under the window `top` that a server's text should never make.
QStringList findings(QWidget* top)
{
    QStringList found;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible())
            continue;
        const QString where = nameOf(widget);
        if (!scrolled(widget) && widget->height() > top->height())
            found << QStringLiteral("%1 is %2 px high in a %3 px window").arg(where).arg(widget->height()).arg(top->height());
        // A name is never laid out; a card's joins a few of its bounded texts.
        if (widget->accessibleName().size() > 4 * shownBound)
            found << QStringLiteral("%1 has a name of %2 characters").arg(where).arg(widget->accessibleName().size());
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            // A label of the screen's own rich text renders its markup; server text is never rich (the
            // plain-text walk holds that), so its tell-tales would show as they stand.
            const bool rich = label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich && label->text().size() <= shownBound)
                continue;
            // A record's value is shown as the text it is (markup too, literally); a server's words
            // (ui::setServerText) never show markup or a structure.
            found += textFindings(where, label->text(), !ui::serverTextOf(label).isEmpty());
        } else if (const auto* elided = qobject_cast<const home::ElidedText*>(widget))
            found += textFindings(where, elided->text());
    }
    return found;
}

QStringList allFindings()
{
    QStringList found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) {
            top->grab(); // everything laid out and painted once
            found += findings(top);
        }
    return found;
}

// The shape a free text of the tenant takes: round the shapes, field after field, each record one shape
// on. The 2 MB text goes to the first two records of a model only (the others get the 5,000 words), so
// that a list's reply stays within a few megabytes.
// Invalid UTF-8 is left out here: a reply that holds it is no JSON, so a list holding one such record
// would show none; the sign-in reply, the refusals and the chat frames take it.
boost::json::value shapeAt(std::size_t row, std::size_t field)
{
    static const std::array<std::size_t, 6> kinds = {0, 1, 2, 3, 5, 6};
    const std::size_t kind = kinds[(row + field) % kinds.size()];
    if (kind == 0 && row >= 2)
        return shapes()[1].value;
    return shapes()[kind].value;
}

// Screens that still lay out some server text of theirs whole; their rows print what they found but
// do not fail. Empty this list as they move to the bound.
const QSet<QString> pending = {};

} // namespace

class TestServerTextWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;

    // The bars and toasts a root shows while `run` runs, as shown.
    QStringList noticesWhile(ui::Root& root, const std::function<void()>& run)
    {
        QStringList notices;
        QObject context;
        connect(root.messageBar(), &ui::MessageBar::barShown, &context, [&notices](const QString& text) { notices << text; });
        run();
        if (root.toast()->isShowing())
            notices << root.toast()->text();
        return notices;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        world_->server().store().replaceTexts(shapeAt);
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase() { world_.reset(); }

    void cleanup()
    {
        world_->server().clearOverrides();
        testsupport::settle(20);
    }

    // Every registered screen over the reshaped tenant.
    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
    }
    void everyScreen()
    {
        QFETCH(QString, name);
        const route::Route* route = screenwalk::routeNamed(name);
        QVERIFY(route);
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        auto root = testsupport::makeRoot(QSize(1280, 860));
        QStringList found;
        const QStringList notices = noticesWhile(*root, [&] {
            QWidget* screen = routes::create(*route, screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk")));
            QVERIFY(screen);
            root->setHome(new CubitAppScope(screen));
            screenwalk::settleReads(*world_);
            found = allFindings();
        });
        for (const QString& notice : notices)
            found += textFindings(QStringLiteral("a notice"), notice);
        testsupport::capture(root.get(), QStringLiteral("server_text_") + name);
        root.reset();
        testsupport::settle(50);
        if (pending.contains(name)) {
            if (!found.isEmpty())
                QSKIP(qPrintable(QStringLiteral("pending: ") + found.join(QStringLiteral("\n  "))));
            return;
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }

    // The sign-in reply's user fields in each shape: the welcome toast and the home header tell a few
    // lines of words, never markup or a structure, and the client answers on.
    void signInUserFields_data()
    {
        // From here on over the seeded tenant as it was: the sign-in reply, the refusals and the log take
        // the shapes themselves.
        world_.reset();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));

        QTest::addColumn<int>("shape");
        for (int shape = 0; shape < int(shapes().size()); ++shape)
            QTest::newRow(shapes()[std::size_t(shape)].name) << shape;
    }
    void signInUserFields()
    {
        QFETCH(int, shape);
        const boost::json::value& value = shapes()[std::size_t(shape)].value;
        boost::json::object* admin = nullptr;
        for (auto& entry : world_->server().store().users())
            if (auto* object = entry.if_object(); object && json::textAt(*object, "username") == QLatin1String("admin"))
                admin = &object->at("data").as_object();
        QVERIFY(admin);
        const boost::json::object kept = *admin;
        auto restore = qScopeGuard([&] { *admin = kept; });
        (*admin)["name"] = value;
        (*admin)["organizationName"] = value;

        LoginCubit::setAddresses(world_->server().baseUrl() + QStringLiteral("domains.txt"), world_->server().baseUrl());
        const auto addresses = qScopeGuard([] { LoginCubit::setAddresses(std::nullopt, std::nullopt); });
        auto root = testsupport::makeRoot(QSize(1000, 720));
        root->setHome(new LoginScreen, QStringLiteral("LoginScreen"));
        testsupport::settle(20);
        auto* login = qobject_cast<LoginScreen*>(root->navigator()->topScreen());
        QVERIFY(login);
        login->usernameController()->setText(QStringLiteral("admin"));
        login->passwordController()->setText(QStringLiteral("admin123"));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        const QPointer<LoginScreen> screen(login);
        QTRY_VERIFY_WITH_TIMEOUT(root->toast()->isShowing() || (screen && screen->cubit()->is<LoginErrorState>()), 15000);
        testsupport::settle(50);
        const QString toast = root->toast()->text();
        if (screen) {
            // A user record the client cannot read (a reply that is no JSON, a name that is no text) signs
            // nobody in: the user stays at the sign-in, told so.
            const std::string_view name = shapes()[std::size_t(shape)].name;
            QVERIFY2(name == "invalid UTF-8" || name == "JSON object" || name == "JSON list", qPrintable(toast));
        } else {
            QVERIFY2(toast.startsWith(QLatin1String("Login successful! Welcome")), qPrintable(toast.left(200)));
        }
        QStringList found = textFindings(QStringLiteral("the toast"), toast);
        if (root->toast()->height() > root->height() / 2)
            found << QStringLiteral("the toast is %1 px high in a %2 px window").arg(root->toast()->height()).arg(root->height());
        screenwalk::settleReads(*world_);
        found += allFindings();
        testsupport::capture(root.get(), QStringLiteral("server_text_signin_") + QString::number(shape));
        root.reset();
        testsupport::settle(50);
        restore.dismiss();
        *admin = kept;
        QVERIFY(world_->signIn(QStringLiteral("admin"))); // the walk's own sign-in, as before
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }

    // A form's write refused with a "message" (and field errors) in each shape, the forms that write
    // through the generic create, edit and note calls taking the shapes in turn (every refusal is told
    // through the same words and bar): the bar tells a few lines of words, and the form keeps what was
    // typed.
    void refusedWrites_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shape");
        static const char* const forms[] = {"CustomerEditScreen", "LeadsCreateScreen", "customer note", "CustomerServiceCreateScreen",
                                            "EditTaskScreen"};
        for (int shape = 0; shape < int(shapes().size()); ++shape) {
            const char* form = forms[std::size_t(shape) % std::size(forms)];
            QTest::addRow("%s: %s", form, shapes()[std::size_t(shape)].name) << QString::fromLatin1(form) << shape;
        }
    }
    void refusedWrites()
    {
        QFETCH(QString, name);
        QFETCH(int, shape);
        const boost::json::value& value = shapes()[std::size_t(shape)].value;
        screenwalk::SignedInFor user(*world_, name);
        QVERIFY(user.ready());
        auto shown = screenwalk::showForm(*world_, name, QSize(1280, 900));
        auto* form = qobject_cast<FormScreen*>(shown.form.data());
        QVERIFY2(form && shown.ready, qPrintable(shown.pending));
        screenwalk::fillForm(form);
        QHash<QLineEdit*, QString> typed;
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            if (screenwalk::isTypedField(edit, form))
                typed.insert(edit, edit->text());
        const QByteArray body = json::toBytes(boost::json::object{{"message", value}, {"errors", {{"name", boost::json::array{value}}}}});
        for (const QString& path :
             {"api/create", "api/edit", "api/addNote", "api/editNote", "api/sendMessageFromApp", "api/update", "api/note"})
            world_->server().setOverride(path, {.status = 422, .body = body});
        QStringList bars;
        connect(shown.root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        detach(form->submit());
        QVERIFY2(QTest::qWaitFor([&bars] { return !bars.isEmpty(); }, 5000), "the refusal was not told");
        testsupport::settle(50);
        QStringList found;
        for (const QString& bar : bars)
            found += textFindings(QStringLiteral("a bar"), bar);
        found += allFindings();
        QVERIFY2(form, "the refused form went");
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            if (it.key()->text() != it.value())
                found << QStringLiteral("%1 lost what was typed").arg(nameOf(it.key()));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }

    // The day's log holds a 2 MB line (a refused request's reply): the log viewer shows it cut, the other
    // lines whole, and its "Copy" takes the whole file.
    void dayLogWithALongLine()
    {
        const QString huge = QString::fromLatin1(testsupport::longWords());
        QVERIFY(QCoro::waitFor(AppLogger::clearLogs())); // the walk's own lines would fill the day's first file
        QVERIFY(QCoro::waitFor(AppLogger::log(QStringLiteral("before"))));
        QVERIFY(QCoro::waitFor(AppLogger::log(huge)));
        QVERIFY(QCoro::waitFor(AppLogger::log(QStringLiteral("after"))));
        const QString today = QCoro::waitFor(AppLogger::getLogFile());
        auto root = testsupport::makeRoot(QSize(1280, 860));
        auto* screen = new LogScreen;
        root->setHome(new CubitAppScope(screen));
        testsupport::settle(50);
        detach(screen->viewFile(today));
        QTRY_COMPARE(root->navigator()->popupCount(), 1);
        auto* text = root->navigator()->topPopup()->findChild<QPlainTextEdit*>(QStringLiteral("logDialogText"));
        QVERIFY(text);
        const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(std::ranges::any_of(lines, [](const QString& line) { return line.endsWith(QLatin1String("before")); }));
        QVERIFY(std::ranges::any_of(lines, [](const QString& line) { return line.endsWith(QLatin1String("after")); }));
        for (const QString& line : lines)
            QVERIFY2(line.size() <= shownBound, qPrintable(QStringLiteral("a log line of %1 characters is shown").arg(line.size())));
        QStringList found = allFindings();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
        // The file keeps the whole line.
        QFile file(today);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(huge.toLatin1()));
    }
};

QUENRIDGE_TEST_MAIN(TestServerTextWalk)
#include "tst_server_text_walk.moc"
