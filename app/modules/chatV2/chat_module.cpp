#include "modules/chatV2/chat_module.h"

#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_screen.h"

namespace chat {

namespace {

QString textArgument(const boost::json::value& arguments, std::string_view key)
{
    const auto* object = arguments.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    return value && !value->is_null() ? json::textOf(*value) : QString();
}

} // namespace

void registerModule()
{
    // The room, as start-up's notification routing opens it: room, name, userName, sessionToken,
    // description.
    routes::registerFactory(route::ChatScreen, [](const boost::json::value& arguments) -> QWidget* {
        return new ChatScreen(textArgument(arguments, "room"), textArgument(arguments, "name"), textArgument(arguments, "userName"),
                              textArgument(arguments, "sessionToken"), textArgument(arguments, "description"));
    });
    // The chat home, without arguments.
    routes::registerFactory(route::ChatListScreen, [](const boost::json::value&) -> QWidget* { return new ChatListScreen; });
}

} // namespace chat
