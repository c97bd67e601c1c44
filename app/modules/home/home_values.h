#pragma once
// Process-wide values of the home screens. They live until the process ends; only the UI thread
// touches them.

#include "core/session.h"

#include <cstdint>
#include <optional>

namespace home {

// The unread notification count shown on the bells; none is shown as 0. (The session's count.)
inline session::Field<Session::Count, &Session::unreadNotifications, &Session::setUnreadNotifications> notificationCount;
// The unread chat message count shown on the Chat tab; none or 0 shows no badge. (The session's count.)
inline session::Field<Session::Count, &Session::unreadMessages, &Session::setUnreadMessages> unreadChatCount;
// The highlighted item of the home screen's bottom bar; every tap on the bar, and the bells of the
// screen bars, set it to 0. (The session's value.)
inline session::Field<int, &Session::selectedNavIndex, &Session::setSelectedNavIndex> selectedNavIndex;
// While raised, the home screen shows no top bar. (The session's value.)
inline session::Field<bool, &Session::chatOpen, &Session::setChatOpen> chatOpenFlag;

} // namespace home
