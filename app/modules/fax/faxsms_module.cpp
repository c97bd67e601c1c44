/*
 * Puts four factories in the route registry, so the fax and SMS lists and their create screens can
 * be opened through route constants. The list screens ignore the route's JSON arguments, while the
 * create screens read an optional "number" and "source" through textArgument.
 */
#include "modules/fax/faxsms_module.h"

#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/fax/fax_create_screen.h"
#include "modules/fax/fax_view_screen.h"
#include "modules/sms_chat/SmsChat_create_screen.h"
#include "modules/sms_chat/SmsChat_view_screen.h"

namespace faxsms {

namespace {

// Arguments that are not an object, a missing key and a JSON null all count as absent. An empty
// string still comes back as a value, so {"number": ""} is not the same as {}.
std::optional<QString> textArgument(const boost::json::value& arguments, std::string_view key)
{
    const auto* object = arguments.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

} // namespace

void registerModule()
{
    routes::registerFactory(route::FaxCreateScreen, [](const boost::json::value& arguments) -> QWidget* {
        return new FaxCreateScreen(textArgument(arguments, "number"), textArgument(arguments, "source"));
    });
    routes::registerFactory(route::FaxViewScreen, [](const boost::json::value&) -> QWidget* { return new FaxViewScreen; });
    routes::registerFactory(route::SmschatViewScreen, [](const boost::json::value&) -> QWidget* { return new SmschatViewScreen; });
    routes::registerFactory(route::SmschatCreateScreen, [](const boost::json::value& arguments) -> QWidget* {
        return new SmschatCreateScreen(textArgument(arguments, "number"), textArgument(arguments, "source"));
    });
}

} // namespace faxsms
