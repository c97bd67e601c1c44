/*
 * Builds one test's surroundings and takes them down again. Construction follows the dependencies:
 * folders, then the stores kept in them, then the server whose address is stored, then the sign-in
 * that needs both. Folders, locale, token, clock and stores are global to the process, so two
 * worlds alive at once would overwrite each other's state. Asynchronous store and network calls
 * are waited for on the spot, which lets tests read as plain sequences.
 */
#include "world.h"

#include "core/clock.h"
#include "core/http.h"
#include "core/json.h"
#include "core/session_work.h"
#include "devserver.h"
#include "models/login_model.h"
#include "shared/components/constants.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/disk_queue.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

namespace testsupport {

namespace {

// Blocks until the store has answered, with the write tied to the session that is current at this
// call.
bool save(const QString& key, CacheHelper::Input value)
{
    return QCoro::waitFor(CacheHelper::saveData(key, std::move(value), session::Work::now()));
}

QString jsonText(const boost::json::value& value)
{
    return QString::fromStdString(json::serialize(value));
}

} // namespace

World::World()
    : World(Options{})
{
}

World::World(Options options)
    : dir_(std::make_unique<QTemporaryDir>())
    , asking_(options.asking)
{
    folders::setAppData(appData());
    folders::setDocuments(documents());
    constants::authToken.reset();
    constants::appLocale = QStringLiteral("en");
    if (options.stores)
        ready_ = openStores();
    // Signing in needs a server, so a named user gets one even when `server` is false. As `user`
    // defaults to "admin", {.server = false} alone still starts one.
    if (options.server || !options.user.isEmpty()) {
        server_ = startDevServer(asking_);
        // The new step stands left of && so that it runs even when an earlier one failed; ready_
        // then stays false.
        if (options.stores)
            ready_ = setLink(server_->baseUrl()) && ready_;
    }
    if (!options.user.isEmpty())
        ready_ = signIn(options.user) && ready_;
}

World::~World()
{
    // Writes already started finish while their stores are still open; only then is the session
    // ended and the stores closed. The scratch folder goes last, as a member destroyed after this
    // body.
    settle();
    // As a sign-out does: what this world's session still has under way (a sync that waits on its
    // server) stores nothing in the next world's stores.
    session::Work::endAll();
    closeStores();
    server_.reset();
    constants::authToken.reset();
    constants::appLocale = QStringLiteral("en");
    Clock::setNow(std::nullopt);
    folders::setAppData({});
    folders::setDocuments({});
}

// Returns false before anything is stored when the user is unknown, the reply is not a 200 with a
// JSON object, or it holds no user data. After that a failed save only turns the result false, and
// the remaining keys are still written.
bool World::signIn(const QString& username, const boost::json::object& changes)
{
    if (!server_)
        server_ = startDevServer(asking_);
    QString password;
    for (auto& entry : server_->store().users()) {
        auto& record = entry.as_object();
        if (json::textOf(record.at("username")) != username)
            continue;
        password = json::textOf(record.at("password"));
        // Assigned key by key: a nested object in `changes` replaces the seeded one whole.
        for (const auto& [key, value] : changes)
            record["data"].as_object()[key] = value;
    }
    // Empty when no record matched; a seeded user with an empty password ends here too.
    if (password.isEmpty()) {
        qWarning("no seeded user %s", qPrintable(username));
        return false;
    }

    // The request the sign-in screen sends, and what it keeps of the reply.
    net::HttpRequest request("POST", net::endpoint(server_->baseUrl(), QStringLiteral("api/login")));
    request.formBody({{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    const net::HttpResponse response = QCoro::waitFor(net::send(std::move(request)));
    const auto body = response.json();
    if (response.status != 200 || !body || !body->is_object()) {
        qWarning("sign-in of %s answered %d", qPrintable(username), response.status);
        return false;
    }
    const auto model = LoginModel::fromJson(body->get_object());
    if (!model || !model->data)
        return false;
    const UserData& user = *model->data;

    // "links" holds a JSON array as text, here with a single address, while "link" holds the bare
    // address.
    bool ok = save(QStringLiteral("links"), jsonText(boost::json::array{json::toJson(server_->baseUrl())}));
    ok = save(QStringLiteral("link"), server_->baseUrl()) && ok;
    ok = save(QStringLiteral("image"), user.image.value_or(QString())) && ok;
    ok = save(QStringLiteral("current_page"), QStringLiteral("home")) && ok;
    ok = save(QStringLiteral("permissions"), jsonText(user.permissions)) && ok;
    ok = save(QStringLiteral("roles_name"), jsonText(user.rolesName)) && ok;
    QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), body->at("data"), session::Work::now()));
    // Taken from Clock, so a time the test has set before signing in is the one stored.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"), json::toJson(Clock::nowUtc().toString(Qt::ISODateWithMs)),
                                          session::Work::now()));
    ok = save(QStringLiteral("organizationName"), user.organizationName.value_or(QStringLiteral("none"))) && ok;
    ok = save(QStringLiteral("username"), user.username) && ok;
    // A missing phone is stored as the text "null", not as an absent key.
    ok = save(QStringLiteral("phone"), user.phone.value_or(QStringLiteral("null"))) && ok;
    const QString lang = user.lang.value_or(QStringLiteral("en"));
    ok = save(QStringLiteral("lang"), lang) && ok;
    // Kept in step with the stored "lang"; a user without a language puts it back to "en".
    constants::appLocale = lang;

    ok = save(QStringLiteral("id"), user.id) && ok;
    ok = save(QStringLiteral("name"), user.name) && ok;
    ok = save(QStringLiteral("email"), user.email) && ok;
    // Must come after the general "phone" and "image" saves, which it corrects. A customer's own
    // phone replaces the user's, a customer without one keeps what was saved above, and a user
    // with no customer record ends with neither key.
    if (user.customer) {
        if (user.customer->phone)
            ok = save(QStringLiteral("phone"), *user.customer->phone) && ok;
        if (user.image)
            ok = save(QStringLiteral("image"), *user.image) && ok;
    } else {
        QCoro::waitFor(CacheHelper::removeData(QStringLiteral("phone"), session::Work::now()));
        QCoro::waitFor(CacheHelper::removeData(QStringLiteral("image"), session::Work::now()));
    }
    ok = save(QStringLiteral("roles"), jsonText(user.roles)) && ok;
    ok = save(QStringLiteral("token"), user.token) && ok;
    constants::authToken = user.token;

    // Set only here, so a sign-in that returned early leaves user() and token() as they were.
    user_ = body->at("data").as_object();
    token_ = user.token;
    server_->clearRequests(); // a test sees only the requests it caused
    return ok;
}

bool World::setLink(const QString& link)
{
    return save(QStringLiteral("link"), link);
}

// Compares raw bytes, hidden files included, and skips a file that cannot be opened.
QStringList World::filesContaining(const QByteArray& needle) const
{
    settle();
    QStringList found;
    QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

QString World::root() const
{
    return dir_->path();
}

QString World::appData() const
{
    return root() + QStringLiteral("/data");
}

QString World::documents() const
{
    return root() + QStringLiteral("/Documents");
}

QString World::logs() const
{
    return documents() + QStringLiteral("/logs");
}

// An absolute `name` comes back unchanged, as QDir::filePath() does not put it under the root.
QString World::filePath(const QString& name) const
{
    return QDir(root()).filePath(name);
}

// Joins the files in order of their names, which need not be the order in which the lines were
// written.
QString World::logText() const
{
    settle();
    QString text;
    const QDir dir(logs());
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

bool World::openStores()
{
    // The second store is not opened when the first one fails.
    return QCoro::waitFor(CacheHelper::init()) && QCoro::waitFor(HiveService::initHive());
}

void World::closeStores()
{
    CacheHelper::close();
    HiveService::close();
    AppLogger::reset();
}

void World::settle()
{
    // Disk work and events take turns because each can start the other: a finished job may post an
    // event whose handler queues a new job. The number of rounds is fixed, with no check for
    // idleness, so a longer chain would be left under way.
    for (int round = 0; round < 50; ++round) {
        diskqueue::drain();
        QCoreApplication::processEvents();
    }
}

} // namespace testsupport
