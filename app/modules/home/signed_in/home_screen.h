#pragma once
// The home screen that a successful sign-in and the menu entry "Dashboard" open.
// For now a placeholder; the home screen's own work replaces it.

#include <QWidget>

namespace home::signed_in {

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);
};

} // namespace home::signed_in
