#pragma once
// The account state holder: logout, account deletion, the profile update with its picture upload,
// the language switch, the profile page's password visibility and the picking and editing of a new
// profile picture. One instance serves the whole process; its states are rebuild signals only.

#include "core/bloc.h"
#include "modules/AppCubit/app_states.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QWidget;

// The fields a profile update may change; a field left out (or empty) keeps its stored value.
// image: a local file path to upload, or "null" to remove the picture.
struct ProfileUpdate {
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> image;
};

// How a profile update ended: accepted by the server, or refused with the server's message (or a
// description of what kept it from being sent).
struct ProfileUpdateResult {
    bool accepted = false;
    QString message;
};

class AppCubit final
    : public bloc::StateHolder<AppCubit, AppStates::AppInitialState, AppStates::AppLoadingLogoutUserState,
                               AppStates::AppSuccessLogoutUserState, AppStates::AppErrorLogoutUserState,
                               AppStates::AppLoadingDeleteUserState, AppStates::AppSuccessDeleteUserState,
                               AppStates::AppErrorDeleteUserState, AppStates::AppSuccessUpdateUserState, AppStates::AppErrorUpdateUserState,
                               AppStates::AppLoadingChangeLanguageServerState, AppStates::AppSuccessChangeLanguageServerState,
                               AppStates::AppErrorChangeLanguageServerState, AppStates::changePasswordVisibilityState> {
    Q_OBJECT
public:
    // The largest picture accepted for upload, in bytes.
    static constexpr qint64 maxImageBytes = 2'000'000;

    // The one instance, created on first use; the context is not observed.
    static AppCubit* get(const QWidget* context = nullptr);

    // Tells the server, then empties both stores except the server address and the organisation's
    // name and logo, and shows the sign-in screen, whatever the server answered. One sign-out runs at a
    // time: a second one while the first runs does nothing. An answer that comes after the session
    // ended some other way (an account deletion) ends nothing: the next user may be signed in by then.
    QCoro::Task<> logout(const QWidget* context);
    // Starts the deletion and returns at once. Only a confirmed deletion signs out, clearing the
    // stores as logout does.
    void deleteUser(const QWidget* context);
    // Uploads a new picture when one is given, then sends the profile fields.
    QCoro::Task<ProfileUpdateResult> updateUserData(ProfileUpdate update);
    // Starts the switch and returns at once; the interface follows only when the server accepts it.
    void changeLanguageServer(const QString& code);
    void changePasswordVisibility();
    // Lets the user choose a picture of at most maxImageBytes, then opens the editor on it.
    QCoro::Task<> pickImage(const QWidget* context);
    // Opens the crop-and-rotate editor on the file; an edited picture becomes the chosen one.
    QCoro::Task<> openImageEditor(QString path, const QWidget* context);

    // The "message" of a JSON reply body, else the body itself.
    static QString _parseError(const QByteArray& body);

    bool passwordHidden() const { return passwordHidden_; }
    // The picture chosen for the profile and not yet replaced. A picture chosen in another session
    // is forgotten.
    std::optional<QString> chosenImage();
    // The file the editor writes: "edited_image.jpg" in the documents folder.
    static QString editedImagePath();

    // How long logout waits for the server before it signs out anyway.
    static std::chrono::milliseconds logoutTimeout();
    static void setLogoutTimeout(std::chrono::milliseconds timeout);

private:
    explicit AppCubit(QObject* parent);
    QCoro::Task<> runDeletion(const QWidget* anchor);
    QCoro::Task<> runLanguageSwitch(QString code);
    // Empties both stores except the server address and the organisation's name and logo, forgets
    // the chosen picture and signs out.
    QCoro::Task<> endSession(const QWidget* anchor);
    void setChosenImage(const QString& path);

    // A sign-out runs: from its start until the session's token is gone (or another one signed in).
    bool signingOut_ = false;
    bool passwordHidden_ = true;
    std::optional<QString> chosenImage_;
    std::optional<QString> chosenFor_; // the token of the session the picture was chosen in
};
