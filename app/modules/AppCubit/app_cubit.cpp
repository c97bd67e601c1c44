/*
 * Runs the account flows as coroutines on one process-wide cubit and announces their progress
 * through emitState, which rebuilds the interface. A flow that calls the server through a request
 * notes the session's work first and stops after the wait if that session has ended, so a late
 * reply cannot touch the next user. Logout and a confirmed deletion both finish in endSession,
 * which empties the stores and signs out. A picked picture passes from pickImage through
 * openImageEditor into chosenImage_, while updateUserData uploads the file its caller names before
 * it sends the profile fields.
 */
#include "modules/AppCubit/app_cubit.h"
#include "Api/write_outcome.h"

#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/session.h"
#include "core/session_work.h"
#include "models/user/user_model.h"
#include "modules/AppCubit/image_editor.h"
#include "modules/home/home_values.h"
#include "modules/login/sign_out.h"
#include "my_app.h"
#include "shared/components/constants.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "shared/network/remote/dio_helper.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/root.h"
#include "ui/style_roles.h"

#include "plugin_api.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace AppStates;

namespace {

const QString kLink = QStringLiteral("link");

// Shared by the whole process and read when logout builds its request, so a change affects later
// sign-outs and not one already waiting.
std::chrono::milliseconds g_logoutTimeout = std::chrono::seconds(20);

// The API address of the tenant signed in to: the preference "link" and "api/", read at each request.
QString apiBase()
{
    // The two parts are joined with no separator added, so the stored link has to end in a slash.
    // Without a stored link the result is just "api/".
    return CacheHelper::getString(kLink).value_or(QString()) + QStringLiteral("api/");
}

void log(const QString& line)
{
    // Detached, so plain functions and lambdas can log without waiting for the write.
    detach(AppLogger::log(line));
}

// `owner` is taken when the flow that ends with the message starts (ui::NoticeOwner).
void showBar(const ui::NoticeOwner& owner, const QString& text, const QColor& background)
{
    ui::showSnackBar(owner, {.text = text, .background = background, .duration = std::chrono::seconds(4)});
}

bool isSuccess(int status)
{
    // Accepts 200 to 299. Deletion and the language switch use this range, while logout and the
    // profile update test for exactly 200.
    return status >= 200 && status < 300;
}

// The modal "Processing..." notice shown while a chosen picture is prepared.
QWidget* processingDialog()
{
    // Created without a parent; pickImage hands it to ui::showDialog and later closes it through a
    // QPointer.
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("processingDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(box, "processing-dialog");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* busy = new QProgressBar(box);
    busy->setRange(0, 0); // runs without an end
    busy->setTextVisible(false);
    busy->setFixedHeight(6);
    column->addWidget(busy);
    auto* text = ui::plainLabel(QStringLiteral("Processing..."), box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return box;
}

} // namespace

AppCubit::AppCubit(QObject* parent)
    : StateHolder(parent)
{
    // Every state rebuilds the root, which applies the title and the language.
    connect(this, &StateHolderBase::changed, this, [] {
        // A state emitted while there is no MyApp rebuilds nothing.
        if (MyApp* app = MyApp::of(nullptr))
            app->build();
    });
    // The token goes at the end of every sign-out and changes when the next user signs in.
    connect(&Session::instance(), &Session::tokenChanged, this, [this] { signingOut_ = false; });
}

AppCubit* AppCubit::get(const QWidget*)
{
    // The application object owns the cubit and deletes it at shutdown. The QPointer then turns
    // null instead of dangling.
    static QPointer<AppCubit> instance;
    if (!instance)
        instance = new AppCubit(QCoreApplication::instance());
    return instance;
}

QString AppCubit::_parseError(const QByteArray& body)
{
    // A body of {"message":"Denied"} gives Denied. A body that is not JSON, is not an object or
    // has no text under "message" falls through to the raw text.
    if (const auto decoded = json::parse(body); decoded && decoded->is_object())
        if (const auto message = json::string(decoded->get_object(), "message"))
            return *message;
    return QString::fromUtf8(body);
}

std::optional<QString> AppCubit::chosenImage()
{
    // The token is compared when the picture is read, so a picture chosen under one token is
    // dropped at the first read under another.
    if (chosenImage_ && chosenFor_ != Session::instance().token()) {
        chosenImage_.reset();
        chosenFor_.reset();
    }
    return chosenImage_;
}

void AppCubit::setChosenImage(const QString& path)
{
    // Path and token are set together because chosenImage() judges the path by the token stored
    // beside it.
    chosenImage_ = path;
    chosenFor_ = Session::instance().token();
}

QString AppCubit::editedImagePath()
{
    // The path is the same for every edit, so a new edited picture replaces the previous one.
    return QDir(folders::documents()).filePath(QStringLiteral("edited_image.jpg"));
}

std::chrono::milliseconds AppCubit::logoutTimeout()
{
    return g_logoutTimeout;
}

void AppCubit::setLogoutTimeout(std::chrono::milliseconds timeout)
{
    g_logoutTimeout = timeout;
}

// ---- logout and deletion --------------------------------------------------------------------------

QCoro::Task<> AppCubit::logout(const QWidget* context)
{
    if (signingOut_)
        co_return;
    // Raised before the first wait, so a second call made while the request runs already finds it
    // set.
    signingOut_ = true;
    // The session this sign-out ends, taken before its request.
    const session::Work work = session::Work::now();
    // Holds the root rather than the calling widget, which may be gone by the time the server
    // answers.
    QPointer<QWidget> anchor(ui::Root::of(context));
    QPointer<AppCubit> self(this);
    home::notificationCount = 0;
    constants::notifications = boost::json::array();
    emitState(AppLoadingLogoutUserState{});

    const auto link = CacheHelper::getString(kLink);
    const auto token = Session::instance().token();
    // Without a token or an address no request can be built. The error state is emitted, but the
    // flow still reaches endSession below, so the user is signed out on this computer all the
    // same.
    if (!token || !link) {
        log(QStringLiteral("⚠️ Missing token or link during logout"));
        emitState(AppErrorLogoutUserState{});
    } else {
        net::HttpRequest request("POST", net::endpoint(*link + QStringLiteral("api/"), QStringLiteral("logout")));
        // A server that does not answer must not keep the user signed in.
        request.header("Content-Type", "application/json").bearer(*token).withTimeout(g_logoutTimeout);
        const net::HttpResponse reply = co_await net::send(std::move(request));
        if (!self || work.ended())
            co_return; // that session has ended already; the one signed in now is not this sign-out's
        // The three branches differ only in the state and the log line; each goes on to
        // endSession. A reply without a status means that no HTTP answer came, for example because
        // the timeout ran out.
        if (reply.isStatus(200)) {
            emitState(AppSuccessLogoutUserState{});
        } else if (reply.hasStatus()) {
            log(QStringLiteral("❌ Logout failed: ") + _parseError(reply.body));
            emitState(AppErrorLogoutUserState{});
        } else {
            log(QStringLiteral("❌ Exception during logout: ") + reply.errorText);
            emitState(AppErrorLogoutUserState{});
        }
    }
    co_await endSession(anchor);
}

QCoro::Task<> AppCubit::endSession(const QWidget* context)
{
    QPointer<const QWidget> anchor(context);
    QPointer<AppCubit> self(this);
    // No other sign-out starts while the stores are emptied: its answer could come after the next
    // sign-in, under that session's work.
    signingOut_ = true;
    // A sync, a list read or a write still running stores nothing from now on: the stores are
    // emptied for the next user.
    session::Work::endAll();
    // These three values are read before clearData empties the preferences, as they could not be
    // recovered afterwards.
    const auto logo = CacheHelper::getData(QStringLiteral("organizationLogo"));
    const auto link = CacheHelper::getData(kLink);
    const auto name = CacheHelper::getData(QStringLiteral("organizationName"));

    // The clearing, and the values of this computer that the next user keeps, belong to no session.
    const session::Work device = session::Work::device();
    co_await HiveService::deleteAllData(device);
    co_await CacheHelper::clearData(device);
    // Each value is put back only after the clearing has finished; saved earlier, it would be
    // wiped with the rest. A value that was absent before stays absent.
    if (logo)
        co_await CacheHelper::saveData(QStringLiteral("organizationLogo"), *logo, device);
    if (link)
        co_await CacheHelper::saveData(kLink, *link, device);
    if (name)
        co_await CacheHelper::saveData(QStringLiteral("organizationName"), *name, device);
    // The cubit may be gone after the waits above. Only its own fields depend on it, so the
    // sign-out below runs either way.
    if (self) {
        // The next user of this computer must never send the previous user's picture.
        chosenImage_.reset();
        chosenFor_.reset();
    }
    // Comes last, so the stores are already emptied when the sign-out itself takes place.
    co_await constants::signOut(anchor);
}

void AppCubit::deleteUser(const QWidget* context)
{
    // The sign-out after the reply needs a widget that outlives the confirmation dialog: the root.
    detach(runDeletion(ui::Root::of(context)));
}

QCoro::Task<> AppCubit::runDeletion(const QWidget* context)
{
    QPointer<const QWidget> anchor(context);
    QPointer<AppCubit> self(this);
    const session::Work work = session::Work::now();
    emitState(AppLoadingDeleteUserState{});
    boost::json::object body;
    // An unknown id is sent as an explicit JSON null, so the key is present in the body either
    // way.
    if (const auto id = CacheHelper::getInteger(QStringLiteral("id")))
        body["id"] = *id;
    else
        body["id"] = nullptr;
    // Built in its own statement, apart from the co_await, for the reason given in
    // runLanguageSwitch.
    auto request = DioHelper::postData(std::move(body), constants::authToken.value_or(QString()), QStringLiteral("deleteUser"));
    const DioResponse reply = co_await std::move(request);
    if (!self || work.ended())
        co_return; // signed out meanwhile: the session signed in now is not the deleted account's

    // Only a reply that confirms the deletion counts; a refusal (422, 403 …) keeps the account.
    QString why;
    bool confirmed = false;
    // The tests run from the outside in: connection, status code, JSON shape, then the reply's own
    // status flag. The first one that fails sets the reason, so a 200 reply whose status is false
    // is still not a confirmation.
    if (!reply.ok) {
        why = reply.error;
    } else if (!isSuccess(reply.statusCode)) {
        why = QStringLiteral("the server refused with status %1").arg(reply.statusCode);
    } else if (!reply.data.is_object()) {
        why = QStringLiteral("the reply is not a JSON object");
    } else if (const auto model = UserModel::fromJson(reply.data.get_object(), &why); model && !model->status) {
        why = QStringLiteral("the server answered status false");
    } else {
        // Reached with a model whose status is true, or with no model at all. In the second case
        // fromJson has already put the broken rule into why, and has_value() gives false.
        confirmed = model.has_value();
    }
    // An unconfirmed deletion returns before endSession, so the session and its stores stay as
    // they were.
    if (!confirmed) {
        qCDebug(lcShell).noquote() << "Account deletion failed:" << why;
        emitState(AppErrorDeleteUserState{});
        co_return;
    }
    emitState(AppSuccessDeleteUserState{});
    co_await endSession(anchor);
}

// ---- profile update ------------------------------------------------------------------------------

QCoro::Task<ProfileUpdateResult> AppCubit::updateUserData(ProfileUpdate update)
{
    QPointer<AppCubit> self(this);
    // The cubit outlives every session: a reply that comes after sign-out belongs to the user who
    // signed out, and changes nothing of the next one.
    const session::Work work = session::Work::now();
    // An empty text counts as not given, just like an absent one.
    const auto given = [](const std::optional<QString>& value) { return value && !value->isEmpty(); };
    // Common exit for failures: it logs, emits the error state and builds the result to return.
    // The emit goes through the captured this, so it stays behind the check that the cubit still
    // exists.
    auto fail = [this, self](const QString& logLine, const QString& message) {
        log(logLine);
        if (self)
            emitState(AppErrorUpdateUserState{});
        return ProfileUpdateResult{false, message};
    };

    const auto token = Session::instance().token();
    const auto id = CacheHelper::getInteger(QStringLiteral("id"));

    // 1. The new picture, when one is given.
    std::optional<QString> imageUrl;
    // The text "null" marks a removal. It skips the upload here and is sent as "unknown" in step
    // 3.
    const bool removePicture = update.image == QStringLiteral("null");
    if (given(update.image) && !removePicture) {
        const QString path = *update.image;
        if (!QFileInfo(path).isFile()) {
            log(QStringLiteral("❌ File does not exist: ") + path);
            co_return ProfileUpdateResult{false, QStringLiteral("The chosen picture could not be found.")};
        }
        net::HttpRequest upload("POST", net::endpoint(apiBase(), QStringLiteral("upload-image")));
        upload.bearer(token.value_or(QString()));
        upload.file({.field = QStringLiteral("image"),
                     .filePath = path,
                     .fileName = QFileInfo(path).fileName(),
                     .contentType = "application/octet-stream"});
        const net::HttpResponse reply = co_await net::send(std::move(upload));
        if (!self || work.ended())
            co_return ProfileUpdateResult{false, {}};
        if (reply.isStatus(200)) {
            // Status 200 alone is not enough: the body must be a JSON object with a text
            // "imageUrl". Otherwise imageUrl stays empty and the check after these branches ends
            // the update.
            const auto decoded = reply.json();
            if (decoded && decoded->is_object())
                imageUrl = json::string(decoded->get_object(), "imageUrl");
            if (imageUrl) {
                log(QStringLiteral("✅ Image uploaded successfully: ") + *imageUrl);
                // Uploaded: a later save must not upload the same picture again.
                if (chosenImage_ == path) {
                    // Cleared only when it is still the uploaded path, since another picture may
                    // have been chosen during the upload and must be kept.
                    chosenImage_.reset();
                    chosenFor_.reset();
                }
            }
        } else if (reply.hasStatus()) {
            log(QStringLiteral("❌ Image upload failed. Status code: %1\nResponse: %2")
                    .arg(QString::number(reply.status), QString::fromUtf8(reply.body)));
        } else {
            log(QStringLiteral("❌ Exception during image upload: ") + reply.errorText);
        }
        // A failed upload stops the whole update, so the fields are not sent without the picture
        // the user asked for. A status other than 200 gives the server's refusal as the message; a
        // 200 without an address, or no answer at all, gives the general sentence.
        if (!imageUrl) {
            const QString message = reply.hasStatus() && reply.status != 200 ? WriteOutcome::refusalSentence(reply.status, reply.body)
                                                                             : QStringLiteral("The picture could not be uploaded.");
            co_return fail(QStringLiteral("❌ Exception while updating user: the picture has no stored address"), message);
        }
    }

    // 2. The session.
    if (!id || !token)
        co_return fail(QStringLiteral("❌ Missing user ID or token"), QStringLiteral("You are not signed in."));

    // 3. The fields: the given values, else the stored ones for name, phone and e-mail.
    auto authUser = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self || work.ended())
        co_return ProfileUpdateResult{false, {}};
    // Changes go into this object and reach the store only after the server accepts them. With no
    // usable stored record it starts empty and is filled from the accepted fields.
    boost::json::object user = authUser && authUser->is_object() ? authUser->get_object() : boost::json::object();

    QList<QPair<QString, QString>> fields;
    QString missing;
    // With name "Ann" given, phone empty and no phone stored, the name is added and missing
    // becomes "phone". The loop runs on, but only the first missing key is kept for the message.
    for (const auto& [key, value] : {std::pair{QStringLiteral("name"), update.name}, std::pair{QStringLiteral("phone"), update.phone},
                                     std::pair{QStringLiteral("email"), update.email}}) {
        if (given(value))
            fields.append({key, *value});
        else if (const auto stored = json::string(user, key.toStdString()))
            fields.append({key, *stored});
        else if (missing.isEmpty())
            missing = key;
    }
    // Username and password have no stored fallback: when not given, they are left out of the
    // request.
    if (given(update.username))
        fields.append({QStringLiteral("username"), *update.username});
    if (given(update.password))
        fields.append({QStringLiteral("password"), *update.password});
    // imageUrl has a value here, because a given picture that is not a removal gets past step 1
    // only with an address.
    if (given(update.image))
        fields.append({QStringLiteral("image"), removePicture ? QStringLiteral("unknown") : *imageUrl});
    if (!missing.isEmpty())
        co_return fail(QStringLiteral("❌ Exception while updating user: no value for \"%1\"").arg(missing),
                       QStringLiteral("Your profile has no %1 yet: please enter one.").arg(missing));

    // 4. The request.
    net::HttpRequest request(
        "POST", net::endpoint(apiBase(), QStringLiteral("updateUserProfile"), QUrlQuery{{QStringLiteral("id"), QString::number(*id)}}));
    request.header("Accept", "application/json").bearer(*token).formBody(fields);
    const net::HttpResponse reply = co_await net::send(std::move(request));
    if (!self || work.ended())
        co_return ProfileUpdateResult{false, {}};
    if (!reply.hasStatus())
        co_return fail(QStringLiteral("❌ Exception while updating user: ") + reply.errorText,
                       QStringLiteral("The server could not be reached."));
    // Any status but 200 counts as a refusal here, even another 2xx such as 204.
    if (reply.status != 200)
        co_return fail(QStringLiteral("❌ Failed to update user: ") + QString::fromUtf8(reply.body),
                       WriteOutcome::refusalSentence(reply.status, reply.body));
    const auto decoded = reply.json();
    // This text serves the first two tests below; when the object has the wrong shape, fromJson
    // replaces it with the broken rule.
    QString why = QStringLiteral("the reply is not a JSON object");
    if (!decoded || !decoded->is_object() || !UserModel::fromJson(decoded->get_object(), &why))
        co_return fail(QStringLiteral("❌ Exception while updating user: ") + why,
                       QStringLiteral("The server sent an answer that could not be read."));

    // 5. Accepted: the sent values become the stored ones; the password is never kept.
    for (const auto& [key, value] : fields) {
        if (key == QStringLiteral("password"))
            continue;
        // Each accepted field is kept twice, in the "authUser" record and as a preference under
        // the same key. After a removal both hold "unknown", the value that was sent.
        user[key.toStdString()] = value.toStdString();
        // Saved under this session's work, so a sign-out during the loop keeps the remaining
        // values out of the emptied stores.
        co_await CacheHelper::saveData(key, value, work);
    }
    co_await HiveService::writeData(QStringLiteral("authUser"), user, work);
    if (const auto name = json::string(user, "name"))
        co_await CacheHelper::saveData(QStringLiteral("name"), *name, work);
    // Checked once more because the session may have ended during the saves; no success is
    // announced to the next user.
    if (work.ended())
        co_return ProfileUpdateResult{false, {}};
    if (self)
        emitState(AppSuccessUpdateUserState{});
    co_return ProfileUpdateResult{true, {}};
}

// ---- language ------------------------------------------------------------------------------------

void AppCubit::changeLanguageServer(const QString& code)
{
    detach(runLanguageSwitch(code));
}

// The code is taken by value because the coroutine runs on after changeLanguageServer, which holds
// only a reference, has returned.
QCoro::Task<> AppCubit::runLanguageSwitch(QString code)
{
    QPointer<AppCubit> self(this);
    const session::Work work = session::Work::now();
    emitState(AppLoadingChangeLanguageServerState{});
    // (Arguments of co_await are built beforehand: the compiler mishandles literals inside them.)
    boost::json::object body;
    body["lang"] = code.toStdString();
    auto request = DioHelper::postData(std::move(body), constants::authToken.value_or(QString()), QStringLiteral("updateLang"));
    const DioResponse reply = co_await std::move(request);
    if (!self || work.ended())
        co_return; // the user who asked for it has signed out
    // A refusal (404, 422 …) leaves the language as it was, like a failure to connect.
    if (!reply.ok || !isSuccess(reply.statusCode)) {
        qCDebug(lcShell).noquote() << "Language change failed:"
                                   << (reply.ok ? QStringLiteral("status %1").arg(reply.statusCode) : reply.error);
        emitState(AppErrorChangeLanguageServerState{});
        co_return;
    }
    detach(CacheHelper::saveData(QStringLiteral("lang"), code, work));
    // The new language is in place before the success state is emitted, because that state
    // triggers the rebuild that applies it.
    constants::appLocale = code;
    if (ui::Root* root = ui::Root::instance())
        root->setLocale(code);
    emitState(AppSuccessChangeLanguageServerState{});
}

void AppCubit::changePasswordVisibility()
{
    // Flipped before the state is emitted, so a rebuild reads the new value through
    // passwordHidden().
    passwordHidden_ = !passwordHidden_;
    emitState(changePasswordVisibilityState{});
}

// ---- picture -------------------------------------------------------------------------------------

QCoro::Task<> AppCubit::pickImage(const QWidget* context)
{
    // The page may close while the file dialog is open, so the widget is held weakly and the owner
    // of later messages is taken now.
    QPointer<const QWidget> where(context);
    const ui::NoticeOwner owner = ui::NoticeOwner::of(context);
    QPointer<AppCubit> self(this);
    boost::json::object arguments{
        {"acceptedTypeGroups",
         boost::json::array{
             boost::json::object{{"label", "Images"}, {"extensions", boost::json::array{"jpg", "jpeg", "png", "gif", "bmp", "webp"}}}}},
    };
    // The dialog belongs to the page's route: it closes when the page goes, and a picture chosen as it
    // went reaches nobody.
    auto picking = platform::invokeFor(context, plugins::kFileSelectorChannel, "openFile", std::move(arguments));
    const std::optional<engine::MethodResult> picked = co_await std::move(picking);
    if (!self || !picked || owner.sessionEnded())
        co_return; // signed out meanwhile: the next user never gets this picture
    const engine::MethodResult& result = *picked;
    if (!result.ok()) {
        const std::string why = result.errorMessage.empty() ? "the file dialog is not available" : result.errorMessage;
        log(QStringLiteral("❌ Error picking image: ") + QString::fromStdString(why));
        co_return;
    }
    const auto path = json::asString(result.value);
    // No path, or an empty one, counts as no selection: it is logged, and the user sees no
    // message.
    if (!path || path->isEmpty()) {
        log(QStringLiteral("❌ No image selected"));
        co_return;
    }
    const QFileInfo file(*path);
    if (!file.isFile()) {
        log(QStringLiteral("❌ Error picking image: no file at ") + *path);
        co_return;
    }
    // The limit is in decimal bytes: a file of 2,000,000 bytes passes and one of 2,000,001 is
    // refused. The test comes before setChosenImage, so a refused file leaves an earlier choice in
    // place.
    if (file.size() > maxImageBytes) {
        log(QStringLiteral("❌ Image too large (>2MB)"));
        showBar(owner, QStringLiteral("Image is too large. Please select an image less than 2MB."), ColorManager::material::red);
        co_return;
    }

    // Chosen before the editor opens, so leaving the editor without changes keeps the picture as
    // it was picked.
    setChosenImage(*path);
    QWidget* notice = processingDialog();
    // The notice stays up while the editor is awaited and may be destroyed meanwhile; the weak
    // pointer keeps closePopup from receiving a dead widget.
    QPointer<QWidget> noticeAlive(notice);
    ui::showDialog(where, notice, {.barrierDismissible = false}); // closed below
    co_await openImageEditor(*path, where);
    if (noticeAlive)
        ui::closePopup(noticeAlive);
}

QCoro::Task<> AppCubit::openImageEditor(QString path, const QWidget* context)
{
    QPointer<const QWidget> where(context);
    const ui::NoticeOwner owner = ui::NoticeOwner::of(context);
    QPointer<AppCubit> self(this);
    // Captures owner by reference, which works because both live in this coroutine's frame and the
    // lambda is not handed on.
    auto failed = [&owner](const QString& why) {
        log(QStringLiteral("❌ Error opening image editor: ") + why);
        showBar(owner, QStringLiteral("Error processing image."), ColorManager::material::red);
    };

    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo saved sideways with a rotation mark
    // opens upright in the editor.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        failed(reader.errorString());
        co_return;
    }
    auto* editor = new account::ImageEditorDialog(std::move(image));
    const QVariant edited = co_await ui::showDialog(where, editor);
    if (!self || owner.sessionEnded())
        co_return;
    const QByteArray bytes = edited.toByteArray();
    // The dialog's answer has three cases: an invalid value means that nothing was changed, a
    // valid but empty one that encoding failed, and anything else is the finished picture.
    if (!edited.isValid() || bytes.isEmpty()) {
        if (edited.isValid())
            failed(QStringLiteral("the edited picture could not be encoded"));
        else
            log(QStringLiteral("⚠️ No changes were made to the image."));
        co_return;
    }

    const QString target = editedImagePath();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous edited picture whole.
    QSaveFile file(target);
    // The order matters: the folder must exist before the file can be opened, and commit runs only
    // after every byte was written.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        failed(file.errorString());
        co_return;
    }
    // From here the edited file takes the place of the original pick, tied to the current token.
    setChosenImage(target);
    showBar(owner, QStringLiteral("Image edited Successfully"), ColorManager::material::green);
}
