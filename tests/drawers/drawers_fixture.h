#pragma once
// The test world with the seeded administrator signed in, and a root
// whose first screen is a frame that hosts the drawer under test.

#include "../shared/local/store_fixture.h"

#include "core/route_registry.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include "devserver.h"
#include "world.h"

#include <QTest>

#include <memory>

class DrawersFixture {
public:
    static constexpr const char* adminToken = "dev-admin-7f3a9c2e51d04b86";

    DrawersFixture()
    {
        opened_ = world_.ready();
        server = &world_.server();
        constants::setCurrentScreen(std::nullopt);
        constants::notifications.clear();

        root = std::make_unique<ui::Root>();
        root->setLocale(QStringLiteral("en"));
        root->resize(900, 700);
        frame = new ui::ScreenFrame;
        frame->setObjectName(QStringLiteral("HostScreen"));
        frame->setBody(new QWidget);
        root->setHome(frame, QStringLiteral("HostScreen"));
        root->show();
    }
    ~DrawersFixture()
    {
        root.reset();
        constants::notifications.clear();
        constants::setCurrentScreen(std::nullopt);
    }

    bool opened() const { return opened_; }
    ui::Navigator* navigator() const { return root->navigator(); }

    // Opens a drawer built by `builder` at the start or the end side of the host frame.
    template <class Drawer>
    Drawer* openDrawer(bool atEnd)
    {
        auto builder = [] { return new Drawer; };
        if (atEnd) {
            frame->setEndDrawer(builder);
            frame->openEndDrawer();
        } else {
            frame->setStartDrawer(builder);
            frame->openStartDrawer();
        }
        return qobject_cast<Drawer*>(frame->openDrawerWidget());
    }

    QStringList stackNames() const
    {
        QStringList names;
        for (QWidget* screen : navigator()->screens())
            names.append(screen->objectName());
        return names;
    }

    testsupport::World& world() { return world_; }

private:
    testsupport::World world_; // first: the scratch folders and the server outlive the root

public:
    devserver::Server* server = nullptr;
    std::unique_ptr<ui::Root> root;
    ui::ScreenFrame* frame = nullptr;

private:
    bool opened_ = false;
};
