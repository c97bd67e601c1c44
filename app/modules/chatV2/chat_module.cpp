#include "modules/chatV2/chat_module.h"

#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/route_args.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_screen.h"

namespace chat {

void registerModule()
{
    // The room, as start-up's notification routing opens it: room, name, userName, sessionToken,
    // description.
    routes::registerFactory(route::ChatScreen, [](const boost::json::value& arguments) -> QWidget* {
        return new ChatScreen(routes::args::text(arguments, "room"), routes::args::text(arguments, "name"),
                              routes::args::text(arguments, "userName"), routes::args::text(arguments, "sessionToken"),
                              routes::args::text(arguments, "description"));
    });
    // The chat home, without arguments.
    routes::registerFactory(route::ChatListScreen, [](const boost::json::value&) -> QWidget* { return new ChatListScreen; });
}

} // namespace chat
