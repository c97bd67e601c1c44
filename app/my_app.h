#pragma once
// The root of the application: the interface root with its navigator, the application-wide state
// holders, the title and the language.

#include <QPointer>
#include <QWidget>

class ForgotPasswordCubit;

namespace ui {
class Root;
}

class MyApp final : public QWidget {
    Q_OBJECT
public:
    // Takes the first screen chosen at start (none: setHome gives it later).
    explicit MyApp(QWidget* home, QWidget* parent = nullptr);
    ~MyApp() override;

    // Puts the first screen in place. Start-up makes the root, with the application's look, before the
    // first screen, so that the screen's widgets take that look once, as they are made.
    void setHome(QWidget* home);

    // The MyApp that holds the widget, else the one created last.
    static MyApp* of(const QWidget* context);

    ui::Root* root() const { return root_; }
    // Application-wide state holders, created on first use.
    ForgotPasswordCubit* forgotPasswordCubit();

public slots:
    // Applies the title and the locale anew; the account state holder calls it on each of its states.
    void build();

private:
    ui::Root* root_ = nullptr;
    ForgotPasswordCubit* forgotPasswordCubit_ = nullptr;
};
