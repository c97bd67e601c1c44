#pragma once
// The sign-in screen: user name, password, remember-me and the sign-in button, under the logo or the
// name of the organisation signed in to last.

#include "core/session_work.h"
#include "models/login_model.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class LoginCubit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace components {
class DefaultFormField;
}
class ProgressIndicator;

class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);
    ~LoginScreen() override;

    LoginCubit* cubit() const { return cubit_; }

    // The parts of the form, for the tests and the accessibility tree.
    QLineEdit* usernameController() const { return usernameController_; }
    QLineEdit* passwordController() const { return passwordController_; }
    components::DefaultFormField* usernameField() const { return usernameField_; }
    components::DefaultFormField* passwordField() const { return passwordField_; }
    QPushButton* signInButton() const { return signInButton_; }
    QCheckBox* rememberMeBox() const { return rememberMeBox_; }
    const QString& logoBase() const { return logoBase_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override; // a language change retranslates the screen

private:
    void build();
    void rebuild();
    void retranslate();
    void submit();
    QCoro::Task<> loadLogo();
    void onLoginSuccess(LoginModel model, session::Work work);

    LoginCubit* cubit_ = nullptr;
    QString logoBase_;

    QWidget* card_ = nullptr;
    QWidget* form_ = nullptr; // the form key: validated as a whole
    QStackedWidget* logo_ = nullptr;
    QLabel* logoImage_ = nullptr;
    ProgressIndicator* logoProgress_ = nullptr;
    QLabel* title_ = nullptr;
    components::DefaultFormField* usernameField_ = nullptr;
    components::DefaultFormField* passwordField_ = nullptr;
    QLineEdit* usernameController_ = nullptr;
    QLineEdit* passwordController_ = nullptr;
    QCheckBox* rememberMeBox_ = nullptr;
    QLabel* rememberMeLabel_ = nullptr;
    QStackedWidget* buttonSlot_ = nullptr;
    QPushButton* signInButton_ = nullptr;
};
