#pragma once
// The home screen that start-up shows when a token is stored. It checks the internet connection,
// loads the user's dashboard data behind a progress indicator and, once that has gone through,
// refreshes the module cache every 30 s and the notifications every 300 s.

#include "modules/home/home_screen_base.h"

namespace home::start {

class HomeScreen final : public HomeScreenBase {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);

    bool isCustomer = false;
    bool isLoading = true;
    bool isInitialized = false;

    struct InternetCheck {
        bool online = false;
        Fault error; // a lookup failure that is not a socket error
    };

    QCoro::Task<> _initializeApp();
    QCoro::Task<Fault> _initializeAsyncOperations();
    QCoro::Task<InternetCheck> _checkInternetConnection();
    QCoro::Task<Fault> _loadAdminData();
    QCoro::Task<> _prepareListModules();
    void _startBackgroundTasks();
    QCoro::Task<> _requestPermissionAndGetToken();

    bool customerView() const override { return isCustomer; }
    bool showsProgress() const override { return isLoading; }

    // Timer periods and request time-outs of this variant; tests shorten them.
    static HomeTimings timing;

protected:
    const HomeTimings& timings() const override { return timing; }
    HomeScreenBase* createSibling() const override { return new HomeScreen(parentWidget()); }

private:
    void _initializeConstants();
};

} // namespace home::start
