#pragma once
// A signed-in test world, an interface root on the home placeholder, and helpers to wait for message bars and routes.

#include "core/json.h"
#include "modules/AppCubit/app_cubit.h"
#include "shared/components/constants.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "devserver.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "world.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace accounttest {

inline const char* kAdminToken = "dev-admin-7f3a9c2e51d04b86";

class AccountSession {
public:
    // Signs "admin" (or another seeded user) in on a fresh devserver through the test world, with the
    // interface in English, and shows a root on the home placeholder.
    explicit AccountSession(const QString& username = QStringLiteral("admin"))
        : world({.user = username})
    {
        opened = world.ready();
        server = &world.server();
        user = world.user();
        // The pages start with the user's picture and phone stored (a sign-in keeps them for customers only).
        for (const char* key : {"image", "phone"})
            if (const auto value = json::string(user, key))
                save(key, *value);
        save("lang", QStringLiteral("en"));
        save("organizationLogo", QStringLiteral("logos/demo.png"));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("listModules"), boost::json::array{"TicketF0P1"}, session::Work::now()));
        constants::appLocale = QStringLiteral("en");

        root = std::make_unique<ui::Root>();
        root->resize(1000, 720);
        root->setLocale(QStringLiteral("en"));
        auto* home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("homePlaceholder"));
        root->setHome(home, QStringLiteral("home"));
        root->show();
        if (!QTest::qWaitForWindowExposed(root.get()))
            qWarning("the root window was not exposed");
        bars = std::make_unique<QSignalSpy>(root->messageBar(), &ui::MessageBar::barShown);
    }
    ~AccountSession()
    {
        bars.reset();
        root.reset();
        testsupport::World::settle();
    }

    static void save(const char* key, CacheHelper::Input value)
    {
        QCoro::waitFor(CacheHelper::saveData(QString::fromUtf8(key), std::move(value), session::Work::now()));
    }

    ui::Navigator* navigator() const { return root->navigator(); }
    QWidget* top() const { return navigator()->topScreen(); }
    AppCubit* cubit() const { return AppCubit::get(root.get()); }

    // The texts of every message bar shown since the session began.
    QStringList barTexts() const
    {
        QStringList texts;
        for (const auto& call : *bars)
            texts << call.at(0).toString();
        return texts;
    }

    // Pushes the screen and waits until it is on top.
    template <class Screen>
    Screen* open(Screen* screen)
    {
        navigator()->push(screen); // runs on by itself
        QTest::qWait(0);
        return screen;
    }

    testsupport::World world; // first: the scratch folders and the server outlive everything below
    testsupport::World& scratch = world;
    bool opened = false;
    devserver::Server* server = nullptr;
    boost::json::object user;
    std::unique_ptr<ui::Root> root;
    std::unique_ptr<QSignalSpy> bars;
};

// The fields of a form-encoded request body.
inline QUrlQuery formOf(const devserver::Request& request)
{
    QByteArray body = request.body;
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

inline QString formValue(const devserver::Request& request, const char* key)
{
    return formOf(request).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace accounttest
