#include "my_app.h"

#include "core/detach.h"
#include "core/logging.h"
#include "main.h"

#include "core/bloc.h"
#include "core/channels.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/session.h"
#include "generated/l10n.h"
#include "modules/forgot_password/cubit/cubit.h"
#include "modules/home/start/home_screen.h"
#include "modules/login/login_screen.h"
#include "modules/notification/local_notification_service.h"
#include "shared/components/constants.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "shared/network/remote/dio_helper.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "shared/forms/form_screen.h"
#include "modules/settings/account_routes.h"
#include "widgets/drawer/drawer_routes.h"

#include "engine/application.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include <optional>

namespace {
QPointer<MyApp> g_lastApp;
}

MyApp::MyApp(QWidget* home, QWidget* parent)
    : QWidget(parent)
    , root_(new ui::Root(this))
{
    g_lastApp = this;
    setObjectName(QStringLiteral("MyApp"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_);
    root_->setLocale(constants::appLocale);
    if (home)
        setHome(home);
}

void MyApp::setHome(QWidget* home)
{
    root_->setHome(home, home ? home->metaObject()->className() : QString());
}

MyApp::~MyApp() = default;

MyApp* MyApp::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* app = qobject_cast<MyApp*>(const_cast<QWidget*>(w)))
            return app;
    return g_lastApp;
}

ForgotPasswordCubit* MyApp::forgotPasswordCubit()
{
    if (!forgotPasswordCubit_)
        forgotPasswordCubit_ = new ForgotPasswordCubit(this);
    return forgotPasswordCubit_;
}

void MyApp::build()
{
    // No part of the system writes "organicationName", so the title stays "TOLVANE".
    const QString title = CacheHelper::getString(QStringLiteral("organicationName")).value_or(QStringLiteral("TOLVANE"));
    window()->setWindowTitle(title);
    if (root_->localeName() != constants::appLocale)
        root_->setLocale(constants::appLocale);
}

namespace main {

namespace {

std::function<void(int)> g_exit = [](int code) { QCoreApplication::exit(code); };

// Shows which step failed and why, logs it, and ends the process with a non-zero code once the
// message is closed.
QCoro::Task<> failStartup(QPointer<QWidget> view, QString step, QString reason)
{
    const QString line = QStringLiteral("Start-up failed at \"%1\": %2").arg(step, reason);
    qCCritical(lcShell).noquote() << line;
    detach(AppLogger::log(line)); // the logger may be what failed
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("TOLVANE"),
                                QStringLiteral("The application could not start.\n\nStep: %1\nReason: %2").arg(step, reason),
                                QMessageBox::Close, view ? view->window() : nullptr);
    box->setTextFormat(Qt::PlainText); // the reason may carry a server's words
    box->setObjectName(QStringLiteral("startupFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, [] { g_exit(1); });
    box->open();
    co_return;
}

} // namespace

void setExitHandler(std::function<void(int)> handler)
{
    g_exit = std::move(handler);
}

QCoro::Task<> main(engine::AppContext* context)
{
    QWidget* view = context->view;

    // 1-2. The toolkit is up (the engine made it); every state holder reports to the observer.
    static MyBlocObserver observer;
    bloc::BlocObserver::install(&observer);
    // Drop-downs and spin boxes scroll their value only when focused, on every screen.
    ui::WheelGuard::install();
    if (context->messenger)
        channels::setMessenger(context->messenger);
    // Screens that lower parts of the application open by name.
    drawers::registerRoutes();
    account::registerRoutes();

    // 3. The preferences store. The document store of step 4 is opened right behind it on the disk
    // thread, so that both are open when this step is done; the box is not touched when the
    // preferences store could not be opened.
    QCoro::Task<bool> preferences = CacheHelper::init();
    const QString documents = folders::documents();
    std::optional<QCoro::Task<bool>> documentStore;
    if (!documents.isEmpty())
        documentStore.emplace(HiveService::initHive(&CacheHelper::fileOpenOnDiskThread));
    if (!co_await std::move(preferences)) {
        co_await failStartup(view, QStringLiteral("Opening the preferences store"),
                             QStringLiteral("the store in \"%1\" could not be opened").arg(folders::appData()));
        co_return;
    }
    constants::setCurrentScreenSource([] { return CacheHelper::getString(QStringLiteral("current_page")); });

    // 4. The local document store in the documents folder.
    if (!documentStore) {
        co_await failStartup(view, QStringLiteral("Finding the documents folder"),
                             QStringLiteral("this system reports no documents folder"));
        co_return;
    }
    if (!co_await std::move(*documentStore)) {
        co_await failStartup(view, QStringLiteral("Opening the local document store"),
                             QStringLiteral("the box \"myBox\" in \"%1\" could not be opened").arg(documents));
        co_return;
    }

    // 5. The HTTP client helper on the stored base address.
    static std::unique_ptr<DioHelper> dio;
    dio = std::make_unique<DioHelper>(DioHelper::startBaseUrl());
    if (!co_await dio->init()) {
        co_await failStartup(view, QStringLiteral("Building the HTTP client"),
                             QStringLiteral("\"%1\" is not an absolute address with a host").arg(DioHelper::startBaseUrl()));
        co_return;
    }

    // 6. The stored token, and the signed-in user the store remembers.
    constants::authToken = CacheHelper::getString(QStringLiteral("token"));
    if (constants::authToken) {
        const auto id = CacheHelper::getData(QStringLiteral("id"));
        const qint64* storedId = id ? std::get_if<qint64>(&*id) : nullptr;
        Session::instance().setUser({.id = storedId ? *storedId : 0,
                                     .name = CacheHelper::getString(QStringLiteral("name")).value_or(QString()),
                                     .email = CacheHelper::getString(QStringLiteral("email")).value_or(QString())});
    }

    // 7. The locale: English unless "ar" is stored exactly.
    if (!CacheHelper::getData(QStringLiteral("lang"))) {
        constants::appLocale = QStringLiteral("en");
        // The store reads the key after this call returns: it must outlive the statement.
        static const QString lang = QStringLiteral("lang");
        detach(CacheHelper::saveData(lang, QStringLiteral("en"), session::Work::device()));
    } else {
        constants::appLocale = CacheHelper::getString(QStringLiteral("lang")) == QStringLiteral("ar") ? QStringLiteral("ar")
                                                                                                      : QStringLiteral("en");
    }

    S::load(constants::appLocale);

    // Any first screen but the sign-in screen is drawn with the whole application sheet, which then never
    // changes under it.
    if (constants::authToken)
        styles::releaseAreaSheets();

    // 9. The interface, made before the first screen: the root brings the application's look, which the
    // screen's widgets then take once, as they are made, instead of again when the screen is put in it.
    auto* app = new MyApp(nullptr, view);
    if (view) {
        if (!view->layout())
            new QVBoxLayout(view);
        view->layout()->setContentsMargins(0, 0, 0, 0);
        view->layout()->addWidget(app);
    }

    // 8. The first screen.
    // It is made inside the navigator that shows it: its widgets take the application's look once, as
    // they are made, and not again when the screen is put in place.
    QWidget* const navigator = ui::Root::instance()->navigator();
    QWidget* home = nullptr;
    if (!constants::authToken) {
        home = new LoginScreen(navigator);
    } else {
        constants::setCurrentScreen(QStringLiteral("home"));
        home = new home::start::HomeScreen(navigator);
    }
    app->setHome(home);
    app->build();
    // The first screen is in place: the engine may now draw the first frame, on which the host shows
    // its window.
    if (context->firstScreenReady)
        context->firstScreenReady();

    // 10. Notification taps.
    LocalNotificationService::streamController().listen(&_handleNotificationNavigation);
}

void _handleNotificationNavigation(const NotificationResponse& response)
{
    if (!response.payload)
        return;
    const auto payload = json::parse(response.payload->toUtf8());
    if (!payload || !payload->is_object()) {
        qCDebug(lcShell).noquote() << "Error handling notification navigation: the payload is not a JSON object";
        return;
    }
    const auto& data = payload->get_object();
    if (json::string(data, "action") != QStringLiteral("open_chat"))
        return;
    const auto* roomId = data.if_contains("room_id");
    if (!roomId || roomId->is_null())
        return;
    const auto* roomName = data.if_contains("room_name");

    auto* navigator = ui::Navigator::of(nullptr);
    if (!navigator) {
        qCDebug(lcShell).noquote() << "Error handling notification navigation: there is no interface to open the room in";
        return;
    }
    const boost::json::object arguments{
        {"room", json::stdTextOf(*roomId)},
        {"name", roomName && !roomName->is_null() ? json::stdTextOf(*roomName) : std::string("Chat")},
        {"userName", CacheHelper::getString(QStringLiteral("username")).value_or(QString()).toStdString()},
        {"sessionToken", CacheHelper::getString(QStringLiteral("chat_session_token")).value_or(QString()).toStdString()},
        {"description", "Chat notification"},
    };
    detach(navigator->push(routes::create(route::ChatScreen, arguments), route::ChatScreen.text()));
}

} // namespace main
