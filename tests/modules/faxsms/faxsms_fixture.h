/*
 * Runs the fax screens inside a real interface root against a development server, so that tests
 * can compare what a screen shows with what the server, the message bar and the plug-ins received.
 * A test builds a Session, sets overrides or plug-in answers on it, opens a screen with open() or
 * openList(), and then reads the recorded texts, requests and launches. The plug-in handlers sit
 * on a shared messenger and point back into the session, so its destructor takes them off before
 * the members go.
 */
#pragma once
// A signed-in test world with the seeded fax conversations, an interface root on a home placeholder,
// the texts of every message bar, and fake plug-ins for opening addresses and choosing files.

#include "core/channels.h"
#include "core/json.h"
#include "plugin_api.h"
#include "screenshot.h"
#include "shared/local/cache_helper.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "world.h"

#include <QLabel>
#include <QTest>

namespace faxtest {

class Session {
public:
    explicit Session(const QString& locale = QStringLiteral("en"), QSize size = QSize(1000, 760))
        : world({.user = QStringLiteral("admin")})
    {
        root = testsupport::makeRoot(size, locale);
        auto* home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("homePlaceholder"));
        root->setHome(home, QStringLiteral("home"));
        // The root is the context object, so the connection ends with it. Texts are collected
        // because a test may look after the bar itself has gone.
        QObject::connect(root->messageBar(), &ui::MessageBar::barShown, root.get(), [this](const QString& text) { bars << text; });
        auto& messenger = channels::messenger();
        messenger.setMethodHandler(plugins::kUrlLauncherChannel,
                                   [this](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
                                       launched << QString::fromStdString(method) + ' ' + json::textOf(arguments.as_object().at("url"));
                                       // Read when the call arrives, so a test may set the answer
                                       // after constructing the session.
                                       reply(engine::MethodResult::success(launchAnswer));
                                   });
        messenger.setMethodHandler(plugins::kFileSelectorChannel,
                                   [this](const std::string&, const boost::json::value& arguments, engine::Reply reply) {
                                       pickerArguments = arguments;
                                       boost::json::array paths;
                                       for (const QString& path : pickedFiles)
                                           paths.emplace_back(path.toStdString());
                                       reply(engine::MethodResult::success(std::move(paths)));
                                   });
    }
    ~Session()
    {
        // The handlers capture this session; left in place, a later call would reach a destroyed
        // object.
        channels::messenger().setMethodHandler(plugins::kUrlLauncherChannel, {});
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel, {});
        // The root goes by hand while the world still stands, and settling follows, so that work
        // left by closing screens can run before the server goes.
        root.reset();
        testsupport::World::settle();
    }

    devserver::Server& server() const { return world.server(); }
    ui::Navigator* navigator() const { return root->navigator(); }
    QWidget* top() const { return navigator()->topScreen(); }

    // A seeded conversation by id, as the list hands it over.
    RecordMap group(int id) const
    {
        // The caller gets a copy, so a test can change fields without touching the store. An
        // unknown id gives an empty map.
        const auto* found = world.server().store().find(QStringLiteral("FaxGroup"), QString::number(id));
        return found ? *found : RecordMap();
    }

    template <class Screen>
    Screen* open(Screen* screen)
    {
        navigator()->push(screen);
        testsupport::settle();
        return screen;
    }

    // A file in the scratch folder.
    QString file(const QString& name, const QByteArray& bytes = "%PDF-1.4 fax")
    {
        // The path is returned even if writing failed. The file is closed on return, before the
        // caller can use it.
        const QString path = world.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }

    // Declared before the root, so it is constructed first and destroyed last.
    testsupport::World world;
    std::unique_ptr<ui::Root> root;
    QStringList bars;
    QStringList launched;
    bool launchAnswer = true;
    QStringList pickedFiles;
    boost::json::value pickerArguments;
};

// The body of the last request to the path, as JSON.
inline boost::json::object lastBody(const devserver::Server& server, const QString& path)
{
    // No request, or a body that is not a JSON object, gives an empty object, so a test fails on
    // its comparison instead of on a missing value.
    const auto requests = server.requestsTo(path);
    if (requests.isEmpty())
        return {};
    const auto body = requests.last().json();
    return body && body->is_object() ? body->as_object() : boost::json::object();
}

inline QStringList keysOf(const boost::json::object& object)
{
    QStringList keys;
    for (const auto& entry : object)
        keys << QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
    return keys;
}

// Ids are compared as text, so a numeric 1 becomes "1".
inline QStringList idsOf(const boost::json::array& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << json::textOf(row.as_object().at("id"));
    return out;
}

// A list screen opened in the session, once its first page has loaded (or its disabled page shows).
template <typename ListScreen>
ListScreen* openList(Session& session)
{
    auto* screen = session.open(new ListScreen);
    // A disabled screen shows its page instead of a list, which also ends the wait. A timeout
    // merely warns; the test's own checks then fail.
    if (!QTest::qWaitFor([screen] { return !screen->list()->loader()->isLoading() || screen->disabledPage(); }, 5000))
        qWarning("timed out waiting");
    testsupport::settle(50);
    return screen;
}

} // namespace faxtest
