#pragma once
// Process-wide values of the home screens. They live until the process ends; only the UI thread
// touches them.

#include <cstdint>
#include <optional>

namespace home {

// The unread notification count shown on the bells; none is shown as 0.
extern std::optional<std::int64_t> notificationCount;
// The unread chat message count shown on the Chat tab; none or 0 shows no badge.
extern std::optional<std::int64_t> unreadChatCount;
// The highlighted item of the home screen's bottom bar; every tap on the bar sets it to 0.
// (Defined with the screen bars, whose bells reset it too.)
extern int selectedNavIndex;
// While raised, the home screen shows no top bar.
extern bool chatOpenFlag;

} // namespace home
