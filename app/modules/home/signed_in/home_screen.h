#pragma once
// The home screen that a sign-in opens and that the side menu's "Dashboard" shows. It starts its
// timers at once (the module cache every 10 s, the notifications every 300 s) and loads the user's
// dashboard data alongside.

#include "modules/home/home_screen_base.h"

namespace home::signed_in {

class HomeScreen final : public HomeScreenBase {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);

    QCoro::Task<Fault> _initializeAsyncOperations();
    QCoro::Task<Fault> prepareListModules();
    void startBackgroundCacheLoader();
    void startBackgroundCacheLoaderNotifications();
    QCoro::Task<> requestPermissionAndGetToken();

    // The role is asked anew on every build.
    bool customerView() const override;

    // Timer periods and request time-outs of this variant; tests shorten them.
    static HomeTimings timing;

protected:
    const HomeTimings& timings() const override { return timing; }
    HomeScreenBase* createSibling() const override { return new HomeScreen(parentWidget()); }
};

} // namespace home::signed_in
