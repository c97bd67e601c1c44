/*
 * Drives a sign-in from the button to the stored session. userLogin() announces loading, lets
 * attempt() do the work and reports a failure; attempt() fetches the domain list, offers the
 * credentials to the candidates one after another, stores the values of the first accepted reply
 * and emits the success state itself. The cubit or its widget may be gone after any wait, so both
 * are held by guarded pointers and the cubit is tested again before its members are used.
 */
#include "modules/login/cubit/cubit.h"

#include "core/detach.h"
#include "core/clock.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/login/login_screen.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "ui/root.h"

#include "build_settings.h"

#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Unset means the build's setting applies. An empty text counts as set: for the development server
// it removes that candidate.
std::optional<QString> g_domainListUrl;
std::optional<QString> g_devServerLink;

const QString kIncorrect = QStringLiteral("Incorrect username or password.");

} // namespace

LoginCubit::LoginCubit(QObject* parent)
    : StateHolder(parent)
    , rememberMe_(CacheHelper::getBool(QStringLiteral("rememberMe")).value_or(true))
{
}

LoginCubit* LoginCubit::get(const QWidget* context)
{
    // The walk starts at the widget itself, so the screen can be passed as its own context.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* screen = qobject_cast<const LoginScreen*>(w))
            return screen->cubit();
    return nullptr;
}

QString LoginCubit::domainListUrl()
{
    return g_domainListUrl.value_or(QString::fromUtf8(build_settings::domainListUrl));
}

QString LoginCubit::devServerLink()
{
    return g_devServerLink.value_or(QString::fromUtf8(build_settings::devServerLink));
}

void LoginCubit::setAddresses(std::optional<QString> domainListUrl, std::optional<QString> devServerLink)
{
    g_domainListUrl = std::move(domainListUrl);
    g_devServerLink = std::move(devServerLink);
}

bool LoginCubit::mayReceivePassword(const QString& baseAddress)
{
    const QUrl url(baseAddress);
    // Text without a scheme, such as a bare domain name, parses as a path with no host and is
    // refused here.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

QCoro::Task<std::optional<QStringList>> LoginCubit::getDomains()
{
    // The list decides where the password goes: it is taken only from where it cannot be altered on
    // the way, HTTPS or this machine.
    if (!mayReceivePassword(domainListUrl())) {
        qCDebug(lcShell).noquote() << "The domain list is not fetched from" << domainListUrl() << "- only HTTPS or this machine";
        co_return std::nullopt;
    }
    const net::HttpResponse response = co_await net::send(net::HttpRequest("GET", QUrl(domainListUrl())).withTimeout(loginTimeout));
    // No status at all gives nullopt, which ends the attempt; another status than 200 gives an
    // empty list below, with which the attempt still goes on to the development server.
    if (!response.hasStatus()) {
        qCDebug(lcShell).noquote() << "The domain list could not be fetched:" << response.errorText;
        co_return std::nullopt;
    }
    if (response.status != 200)
        co_return QStringList{};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    co_return QString::fromUtf8(response.body).split(lineEnd, Qt::SkipEmptyParts);
}

void LoginCubit::changeRememberMe()
{
    // The store reads the key after this call returns: it must outlive the statement.
    static const QString key = QStringLiteral("rememberMe");
    // Saves the negated value because the member flips only on the next line: with true in the
    // member, false is stored.
    detach(CacheHelper::saveData(key, !rememberMe_, session::Work::now()));
    rememberMe_ = !rememberMe_;
    emitState(changeRememberMeState{});
}

void LoginCubit::changePasswordVisibility()
{
    isPassword_ = !isPassword_;
    // The icon follows the flag just flipped: visibility while the password is hidden,
    // visibilityOff while it shows.
    suffix_ = isPassword_ ? EyeIcon::visibility : EyeIcon::visibilityOff;
    emitState(changePasswordVisibilityState{});
}

QCoro::Task<> LoginCubit::userLogin(QWidget* context, QString username, QString password)
{
    QPointer<LoginCubit> self(this);
    QPointer<QWidget> where(context);
    // Taken before the first wait, while the context is sure to exist.
    const ui::NoticeOwner owner = ui::NoticeOwner::of(context);
    emitState(LoginLoadingState{});
    const bool signedIn = co_await attempt(context, std::move(username), std::move(password));
    // On success attempt() has already emitted LoginSuccessState, whose listener may have deleted
    // the screen and this cubit with it, so nothing here may touch a member.
    if (signedIn || !self)
        co_return;
    if (where)
        ui::showSnackBar(owner, {.text = kIncorrect, .background = ColorManager::material::red, .showCloseIcon = true});
    emitState(LoginErrorState{});
}

// Runs the attempt up to LoginSuccessState; false when it failed and the caller reports it.
QCoro::Task<bool> LoginCubit::attempt(QWidget* context, QString username, QString password)
{
    QPointer<LoginCubit> self(this);
    QPointer<QWidget> where(context);
    // The values of the session this sign-in opens; the server links are this computer's.
    const session::Work work = session::Work::now();
    const session::Work device = session::Work::device();

    const std::optional<QStringList> domains = co_await getDomains();
    if (!self || !domains)
        co_return false;
    boost::json::array listed;
    for (const QString& domain : *domains)
        listed.push_back(json::toJson(domain));
    // Awaited, unlike the saves further down, because the candidates are read back from this key.
    // An empty list is stored as [] and replaces the former links.
    co_await CacheHelper::saveData(QStringLiteral("links"), QString::fromStdString(json::serialize(listed)), device);
    if (!self)
        co_return false;

    // The order decides who sees the credentials first: the listed domains in file order, then the
    // development server.
    QStringList candidates;
    if (const auto stored = json::parse(CacheHelper::getString(QStringLiteral("links")).value_or(QString()).toUtf8());
        stored && stored->is_array())
        for (const auto& link : stored->get_array())
            if (auto text = json::asString(link))
                candidates.append(*text);
    if (const QString dev = devServerLink(); !dev.isEmpty())
        candidates.append(dev);

    // Stays empty unless a candidate accepts; the check after the loop then fails without logging
    // an unreadable reply.
    boost::json::object reply;
    for (const QString& candidate : candidates) {
        // Tested for each candidate, since a list fetched over HTTPS may still name plain HTTP
        // addresses.
        if (!mayReceivePassword(candidate)) {
            qCDebug(lcShell).noquote() << "Skipping" << candidate << "- credentials go only over HTTPS or to a server on this machine";
            continue;
        }
        net::HttpRequest request("POST", net::endpoint(candidate, QStringLiteral("api/login")));
        request.formBody({{QStringLiteral("username"), username}, {QStringLiteral("password"), password}}).withTimeout(loginTimeout);
        const net::HttpResponse response = co_await net::send(std::move(request));
        if (!self)
            co_return false;
        if (!response.hasStatus()) {
            qCDebug(lcShell).noquote() << "Error with link " + candidate + ": " + response.errorText;
            continue;
        }
        qCDebug(lcShell).noquote() << candidate << "answered" << response.status;
        auto body = response.json();
        if (!body || !body->is_object()) {
            qCDebug(lcShell).noquote() << "Error with link " + candidate + ": the reply is not a JSON object";
            continue;
        }
        const auto* data = body->get_object().if_contains("data");
        // Acceptance needs both status 200 and a "data" that is not null: a 200 with "data": null
        // counts as a refusal, and the next candidate is tried.
        if (response.status != 200 || !data || data->is_null())
            continue;
        detach(CacheHelper::saveData(QStringLiteral("link"), candidate, device)); // stored as the values below
        reply = std::move(body->get_object());
        // The first acceptance ends the loop, so later candidates never receive the credentials.
        break;
    }

    QString broken;
    const std::optional<LoginModel> model = LoginModel::fromJson(reply, &broken);
    // The candidates are not tried further when an accepted reply cannot be read: the whole
    // attempt fails.
    if (!model || !model->data) {
        if (!reply.empty())
            qCDebug(lcShell).noquote() << "The sign-in reply could not be read:" << broken;
        co_return false;
    }
    const UserData& user = *model->data;

    // The session's values, in this order. Nothing waits for the disk: each value reads back at once, and
    // the one disk thread writes them in the order issued (behind the link, ahead of the user's record
    // that the sign-in screen stores next).
    detach(CacheHelper::saveData(QStringLiteral("image"), user.image.value_or(QString()), work));
    detach(CacheHelper::saveData(QStringLiteral("current_page"), QStringLiteral("home"), work));
    detach(PermissionManager::savePermissions(*model, work));
    detach(RoleManager::saveRoles(*model, work));
    detach(HiveService::writeData(QStringLiteral("authUser"), reply.at("data"), work));
    detach(HiveService::writeData(QStringLiteral("last_sync_time"), json::toJson(Clock::nowUtc().toString(Qt::ISODateWithMs)), work));
    detach(CacheHelper::saveData(QStringLiteral("organizationName"), user.organizationName.value_or(QStringLiteral("none")), work));
    detach(CacheHelper::saveData(QStringLiteral("username"), user.username, work));
    detach(CacheHelper::saveData(QStringLiteral("phone"), user.phone.value_or(QStringLiteral("null")), work));
    // Compares optionals: with nothing stored and no language in the reply they are equal and
    // nothing changes, but a stored "de" against a reply without one switches to "en".
    if (CacheHelper::getString(QStringLiteral("lang")) != user.lang) {
        const QString lang = user.lang.value_or(QStringLiteral("en"));
        detach(CacheHelper::saveData(QStringLiteral("lang"), lang, work));
        constants::appLocale = lang;
        if (auto* root = ui::Root::of(where))
            root->setLocale(lang);
    }

    // Comes last, since the listener may delete this cubit; only the return may follow.
    emitState(LoginSuccessState{*model, work});
    co_return true;
}
