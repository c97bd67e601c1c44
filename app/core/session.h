#pragma once
// The signed-in session: the user, the bearer token, the permissions and roles, and the badge counts
// (unread notifications and chat messages). One object for the process; bells, menus and bars read it
// when built and follow its signals afterwards. Sign-out resets it in one place (reset()).
// Only the UI thread touches it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

class Session final : public QObject {
    Q_OBJECT
public:
    struct User {
        std::int64_t id = 0;
        QString name;
        QString email;
        friend bool operator==(const User&, const User&) = default;
    };
    using Count = std::optional<std::int64_t>;

    static Session& instance();

    const std::optional<QString>& token() const { return token_; }
    void setToken(std::optional<QString> token);
    bool signedIn() const { return token_.has_value(); }

    const User& user() const { return user_; }
    void setUser(User user);

    // Permission ids and role names, as text.
    const QStringList& permissions() const { return permissions_; }
    void setPermissions(QStringList permissions);
    const QStringList& roles() const { return roles_; }
    void setRoles(QStringList roles);

    // The unread notification count the bells show (none shows 0).
    const Count& unreadNotifications() const { return unreadNotifications_; }
    void setUnreadNotifications(Count count);
    // The unread chat message count of the Chat tab (none or 0 shows no badge).
    const Count& unreadMessages() const { return unreadMessages_; }
    void setUnreadMessages(Count count);

    // The highlighted item of the home screen's bottom bar, and whether the chat fills the home screen
    // (then it shows no top bar). Kept across sign-outs, as the home screen left them.
    const int& selectedNavIndex() const { return selectedNavIndex_; }
    void setSelectedNavIndex(int index) { selectedNavIndex_ = index; }
    const bool& chatOpen() const { return chatOpen_; }
    void setChatOpen(bool open) { chatOpen_ = open; }

    // Sign-out: no token, no user, no permissions or roles, no unread notifications or messages.
    void reset();

signals:
    void tokenChanged();
    void userChanged();
    void permissionsChanged();
    void rolesChanged();
    void unreadNotificationsChanged(std::optional<std::int64_t> count);
    void unreadMessagesChanged(std::optional<std::int64_t> count);

private:
    Session() = default;

    std::optional<QString> token_;
    User user_;
    QStringList permissions_;
    QStringList roles_;
    Count unreadNotifications_;
    Count unreadMessages_;
    int selectedNavIndex_ = 0;
    bool chatOpen_ = false;
};

namespace session {

// One session value under a name of its own (constants::authToken, home::notificationCount …): reads
// give the session's value, writes go through the session's setter, which signals the change.
template <typename T, const T& (Session::*Get)() const, void (Session::*Set)(T)>
class Field {
public:
    const T& get() const { return (Session::instance().*Get)(); }
    operator const T&() const { return get(); }
    Field& operator=(T value)
    {
        (Session::instance().*Set)(std::move(value));
        return *this;
    }
    Field& operator=(const Field&) = delete;

    // The std::optional reads and writes of the value.
    void reset() { *this = T{}; }
    bool has_value() const { return get().has_value(); }
    explicit operator bool() const { return get().has_value(); }
    const auto& operator*() const { return *get(); }
    const auto* operator->() const { return &*get(); }
    template <typename U>
    auto value_or(U&& fallback) const
    {
        return get().value_or(std::forward<U>(fallback));
    }
    friend bool operator==(const Field& field, const T& other) { return field.get() == other; }
};

} // namespace session
