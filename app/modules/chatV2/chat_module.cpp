#include "modules/chatV2/chat_module.h"

namespace chat {

void registerModule()
{
}

} // namespace chat
