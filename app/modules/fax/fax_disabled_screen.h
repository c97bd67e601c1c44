#pragma once
// The page a list shows in its place when the signed-in user's organisation has the service switched
// off: the list bar without its add button, the side menu and the notification drawer, and in the
// middle the service's icon in a light circle, its title, two lines and "Back to Home", which replaces
// the page with the start home screen. The fax and SMS lists share it.

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedLayout;

class ServiceDisabledScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString iconPath; // the bar's icon and the picture in the circle
        QString title;    // "Fax Service Disabled"
        QString line;     // "The fax service is currently unavailable."
    };
    explicit ServiceDisabledScreen(Options options, QWidget* parent = nullptr);

    QPushButton* backButton() const { return back_; }

private:
    QPushButton* back_;
};

class FaxDisabledScreen final : public ServiceDisabledScreen {
    Q_OBJECT
public:
    explicit FaxDisabledScreen(QWidget* parent = nullptr);
};

// Shows the list page, or in its place the disabled page (made by `make` the first time it is needed);
// answers the disabled page, nullptr while none was needed.
ServiceDisabledScreen* showServicePage(QStackedLayout* pages, QWidget* list, ServiceDisabledScreen* disabled, bool enabled,
                                       const std::function<ServiceDisabledScreen*()>& make);
