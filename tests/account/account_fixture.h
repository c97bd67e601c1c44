#pragma once
// A signed-in session against a local devserver: scratch stores holding what sign-in leaves behind,
// an interface root on the home placeholder, and helpers to wait for message bars and routes.

#include "core/json.h"
#include "modules/AppCubit/app_cubit.h"
#include "shared/components/constants.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "../shared/local/store_fixture.h"
#include "test_support.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace accounttest {

inline const char* kAdminToken = "dev-admin-7f3a9c2e51d04b86";

class Session {
public:
    // Signs "admin" (or another seeded user) in on a fresh devserver: the preferences and the local
    // store hold what sign-in writes.
    explicit Session(const QString& username = QStringLiteral("admin"))
    {
        opened = StoreFixture::openStores();
        server = testsupport::startDevServer();
        user = server->store().user(username)->at("data").as_object();
        const QString token = json::string(user, "token").value_or(QString());
        save("link", server->baseUrl());
        save("token", token);
        save("id", *json::integer(user, "id"));
        for (const char* key : {"name", "email", "username", "phone", "image"})
            if (const auto value = json::string(user, key))
                save(key, *value);
        save("lang", QStringLiteral("en"));
        save("organizationName", QStringLiteral("Demo Services"));
        save("organizationLogo", QStringLiteral("logos/demo.png"));
        save("roles_name", QString::fromStdString(json::serialize(user.at("roles_name"))));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), user));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("listModules"), boost::json::array{"TicketF0P1"}));
        constants::authToken = token;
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
    ~Session()
    {
        root.reset();
        server.reset();
        constants::authToken.reset();
        constants::appLocale = QStringLiteral("en");
        StoreFixture::settle();
    }

    static void save(const char* key, CacheHelper::Input value)
    {
        QCoro::waitFor(CacheHelper::saveData(QString::fromUtf8(key), std::move(value)));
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

    StoreFixture scratch; // first: the scratch folders outlive everything below
    bool opened = false;
    std::unique_ptr<devserver::Server> server;
    boost::json::object user;
    std::unique_ptr<ui::Root> root;
    std::unique_ptr<QSignalSpy> bars;
};

} // namespace accounttest
