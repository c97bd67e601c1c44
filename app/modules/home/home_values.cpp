#include "modules/home/home_values.h"

namespace home {

std::optional<std::int64_t> notificationCount;
std::optional<std::int64_t> unreadChatCount;
bool chatOpenFlag = false;

} // namespace home
