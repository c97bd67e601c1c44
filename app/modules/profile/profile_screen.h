#pragma once
// The signed-in user's account page: the stored profile with its picture, the fields that change it,
// the password and the account deletion. Every change goes through the account state holder; the
// page shows the server's message when a change is refused and keeps what was typed.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
struct ProfileUpdate;

namespace account {
class NetworkImage;
}
namespace components {
class DefaultFormField;
}

class ProfileScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);
    ~ProfileScreen() override;

    // ---- state ----------------------------------------------------------------------------------
    bool showPasswordSection = false;
    QString image;      // the stored picture's address below storageUrl
    QString storageUrl; // the preference "link" and "storage/"
    QLineEdit* nameController = nullptr;
    QLineEdit* emailController = nullptr;
    QLineEdit* phoneController = nullptr;
    QLineEdit* usernameController = nullptr;
    QLineEdit* passwordController = nullptr;

    QCoro::Task<> prepareData();
    // Runs the validators of the Security form: the user name, and the password while it is shown.
    bool validateSecurityForm();

    // The parts of the page, for tests and the accessibility tree.
    QTabBar* tabBar() const { return tabs_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* detailsSaveButton() const { return detailsSave_; }
    QToolButton* resetPasswordButton() const { return resetPassword_; }
    QPushButton* passwordSaveButton() const { return passwordSave_; }
    QPushButton* securitySaveButton() const { return securitySave_; }
    QPushButton* deleteAccountButton() const { return deleteAccount_; }
    components::DefaultFormField* usernameField() const { return usernameField_; }
    components::DefaultFormField* passwordField() const { return passwordField_; }
    account::NetworkImage* picture() const { return picture_; }
    QWidget* passwordSection() const { return passwordSection_; }

signals:
    // Emitted when prepareData has filled the fields.
    void prepared();

private:
    QWidget* buildTopBar();
    QWidget* buildDetailsTab();
    QWidget* buildSecurityTab();
    void setPasswordSectionShown(bool shown);
    void rebuildPasswordField();
    void rebuildPicture();
    // Sends the update; a refusal shows its message, an acceptance runs `then`.
    QCoro::Task<> send(ProfileUpdate update, std::function<void()> then);
    void closePage();

    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* pictureSlot_ = nullptr;
    account::NetworkImage* picture_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* detailsSave_ = nullptr;
    components::DefaultFormField* usernameField_ = nullptr;
    components::DefaultFormField* passwordField_ = nullptr;
    QToolButton* resetPassword_ = nullptr;
    QWidget* passwordSection_ = nullptr;
    QPushButton* passwordSave_ = nullptr;
    QPushButton* securitySave_ = nullptr;
    QPushButton* deleteAccount_ = nullptr;
};
