#pragma once
// The state of the sign-in screen and one sign-in attempt: fetch the domain list, offer the
// credentials to each tenant address in turn, keep the first that accepts them and store the session.

#include "core/bloc.h"
#include "modules/login/cubit/states.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QWidget;

class LoginCubit final : public bloc::StateHolder<LoginCubit, LoginInitialState, LoginLoadingState, LoginSuccessState, LoginErrorState,
                                                  changeRememberMeState, changePasswordVisibilityState> {
    Q_OBJECT
public:
    enum class EyeIcon { visibility, visibilityOff };

    explicit LoginCubit(QObject* parent = nullptr);

    // The LoginCubit of the sign-in screen that holds the widget; nullptr outside one.
    static LoginCubit* get(const QWidget* context);

    // The base addresses of the domain list, in file order, untrimmed, without empty lines. Empty when
    // the list answers another status than 200; none when it cannot be fetched at all.
    static QCoro::Task<std::optional<QStringList>> getDomains();

    // One sign-in attempt. Failures show their message bar on the context and end in LoginErrorState.
    QCoro::Task<> userLogin(QWidget* context, QString username, QString password);

    void changeRememberMe();
    void changePasswordVisibility();

    bool isPassword() const { return isPassword_; }
    EyeIcon suffix() const { return suffix_; }
    bool rememberMe() const { return rememberMe_; }

    // The password goes only to addresses reached over HTTPS, or to a server on this machine.
    static bool mayReceivePassword(const QString& baseAddress);

    // Addresses of the domain list and of the development server; the build's settings by default.
    static QString domainListUrl();
    static QString devServerLink();
    static void setAddresses(std::optional<QString> domainListUrl, std::optional<QString> devServerLink);

    // How long the domain list and each candidate's "api/login" may take before the attempt moves on
    // (a candidate that runs out counts as failed); tests shorten it.
    static inline std::chrono::milliseconds loginTimeout{60'000};

private:
    QCoro::Task<bool> attempt(QWidget* context, QString username, QString password);

    bool isPassword_ = true;
    EyeIcon suffix_ = EyeIcon::visibility;
    bool rememberMe_ = true;
};
