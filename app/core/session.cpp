/*
 * Holds the signed-in state of the process in one shared object, and a separate counter that marks
 * the end of sessions. Each setter returns early on an equal value and otherwise stores before it
 * emits, so a directly connected slot reads the new value.
 */
#include "core/session.h"
#include "core/session_work.h"

namespace {
quint64 g_sessionGeneration = 0; // sessions ended in this process
}

void session::Work::endAll()
{
    ++g_sessionGeneration;
}

quint64 session::Work::current()
{
    return g_sessionGeneration;
}

Session& Session::instance()
{
    // Never deleted, so code running during static destruction can still reach it.
    static Session* session = new Session; // lives until the process ends
    return *session;
}

void Session::setToken(std::optional<QString> token)
{
    if (token == token_)
        return;
    token_ = std::move(token);
    emit tokenChanged();
}

void Session::setUser(User user)
{
    if (user == user_)
        return;
    user_ = std::move(user);
    emit userChanged();
}

void Session::setPermissions(QStringList permissions)
{
    if (permissions == permissions_)
        return;
    permissions_ = std::move(permissions);
    emit permissionsChanged();
}

void Session::setRoles(QStringList roles)
{
    if (roles == roles_)
        return;
    roles_ = std::move(roles);
    emit rolesChanged();
}

void Session::setUnreadNotifications(Count count)
{
    if (count == unreadNotifications_)
        return;
    unreadNotifications_ = count;
    emit unreadNotificationsChanged(count);
}

void Session::setUnreadMessages(Count count)
{
    if (count == unreadMessages_)
        return;
    unreadMessages_ = count;
    emit unreadMessagesChanged(count);
}

// Goes through the setters, so only fields that change send a signal. They change one by one:
// during tokenChanged() the user, permissions and roles still hold their old values.
void Session::reset()
{
    setToken(std::nullopt);
    setUser({});
    setPermissions({});
    setRoles({});
    setUnreadNotifications(0);
    setUnreadMessages(std::nullopt);
}
