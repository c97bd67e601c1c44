#include "modules/chatV2/chat_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace chat {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::ChatListScreen);
    routes::registerPlaceholder(route::ChatScreen);
}

} // namespace chat
