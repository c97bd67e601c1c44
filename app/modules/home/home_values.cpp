#include "modules/home/home_values.h"

namespace home {

std::optional<std::int64_t> notificationCount;
std::optional<std::int64_t> unreadChatCount;
int selectedNavIndex = 0;
bool chatOpenFlag = false;

} // namespace home
