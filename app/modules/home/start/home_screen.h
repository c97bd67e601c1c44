#pragma once
// The home screen that start-up shows when a token is stored.
// For now a placeholder; the home screen's own work replaces it.

#include <QWidget>

namespace home::start {

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);
};

} // namespace home::start
