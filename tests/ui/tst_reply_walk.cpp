// Every form the walks open, saved while each write path answers a status the call stores on with a body
// that is not the call's answer (a captive portal's page; a JSON list where the call reads the record from
// its reply): the form never takes the save as stored and never says so, and the server saw the write. A
// call judged by its status alone takes any JSON answer, a list too, and an empty 200 as a stored save.
#include "test_main.h"
#include "replies_seen.h"
#include "core/detach.h"
#include "shared/forms/form_screen.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screen_walk.h"

#include <QTest>

#include <algorithm>

namespace {

// Where the forms write.
const QStringList writePaths = {"api/create", "api/edit", "api/addNote", "api/editNote", "api/sendMessageFromApp",
                                "api/update", "api/note"};

// The paths of the writes judged by their status alone.
const QStringList statusJudgedPaths = {"api/addNote", "api/editNote", "api/sendMessageFromApp"};

const QByteArray portalPage = "<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>";

} // namespace

class TestReplyWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    QStringList saved_;

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase()
    {
        // The walk saved the forms that write through the generic post and those of the generic create.
        for (const char* name :
             {"CustomerEditScreen", "LeadsCreateScreen", "customer note", "CustomerServiceCreateScreen", "EditTaskScreen"})
            QVERIFY2(saved_.contains(QLatin1String(name)), name);
        world_.reset();
    }

    void cleanup() { world_->server().clearOverrides(); }

    void notTheAnswerIsNotStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("body");
        for (const route::Route* route : route::all())
            for (const auto& [shape, body] : {std::pair{"page", portalPage}, std::pair{"list", QByteArray("[1]")}})
                QTest::addRow("%s: %s", route->name.data(), shape) << route->text() << body;
        for (const screenwalk::UnroutedForm& form : screenwalk::unroutedForms())
            QTest::addRow("%s: page", form.name) << QString::fromLatin1(form.name) << portalPage;
        for (const QString& name : screenwalk::unroutedEditForms())
            QTest::addRow("%s: page", qPrintable(name)) << name << portalPage;
    }
    void notTheAnswerIsNotStored()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        screenwalk::SignedInFor user(*world_, name);
        QVERIFY(user.ready());
        auto shown = screenwalk::showForm(*world_, name, QSize(1280, 900));
        auto* form = qobject_cast<FormScreen*>(shown.form.data());
        if (!form || !shown.ready)
            return; // no form of the kit, or one the form walks tell of
        screenwalk::fillForm(form);
        for (const QString& path : writePaths)
            world_->server().setOverride(
                path, {.status = 200, .body = body, .contentType = body.startsWith('<') ? "text/html" : "application/json"});
        world_->server().clearRequests();
        bool stored = false;
        connect(form, &FormScreen::stored, this, [&stored] { stored = true; });
        QStringList bars;
        connect(shown.root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });

        const testsupport::RepliesSeen replies(world_->server());
        detach(form->submit());
        const auto written = [this] {
            for (const QString& path : writePaths)
                if (!world_->server().requestsTo(path).isEmpty())
                    return true;
            return false;
        };
        if (!QTest::qWaitFor(written, 3000))
            return; // a form that writes elsewhere (an upload first), or whose checks held it back
        saved_ << name;
        // Every write's answer has come and been handled.
        for (const QString& path : writePaths)
            QVERIFY2(replies.allAnswered(path, 0), qPrintable(name + QStringLiteral(": ") + path));
        testsupport::settle();
        const bool judgedByStatus = std::ranges::any_of(
            statusJudgedPaths, [this](const QString& path) { return !world_->server().requestsTo(path).isEmpty(); });
        if (!body.startsWith('<') && judgedByStatus) {
            QTRY_VERIFY2(stored, qPrintable(name)); // its answer, whatever JSON it is
            return;
        }
        QVERIFY2(!stored, qPrintable(name));
        for (const QString& text : bars)
            QVERIFY2(!text.contains(QLatin1String("success"), Qt::CaseInsensitive), qPrintable(text));
    }

    // A call answered by its status alone: an empty 200 stores the note, and the form says so.
    void emptyAnswerIsStored()
    {
        auto shown = screenwalk::showForm(*world_, QStringLiteral("customer note"), QSize(1280, 900));
        auto* form = qobject_cast<FormScreen*>(shown.form.data());
        QVERIFY(form && shown.ready);
        screenwalk::fillForm(form);
        world_->server().setOverride(QStringLiteral("api/addNote"), {.status = 200, .body = {}});
        bool stored = false;
        connect(form, &FormScreen::stored, this, [&stored] { stored = true; });
        QStringList bars;
        connect(shown.root->messageBar(), &ui::MessageBar::barShown, this, [&bars](const QString& text) { bars << text; });
        detach(form->submit());
        QTRY_VERIFY(stored);
        QTRY_VERIFY(bars.contains(QStringLiteral("Note is created successfully")));
    }
};

QUENRIDGE_TEST_MAIN(TestReplyWalk)
#include "tst_reply_walk.moc"
