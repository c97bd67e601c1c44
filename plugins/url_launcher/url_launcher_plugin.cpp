// Opens addresses with the system's default handler.
//
// Method "launchUrl", arguments {"url": an absolute address}. Answers true when a handler took the
// address, false when none did, and an error when the address is not absolute.
#include "plugin_api.h"

#include <QDesktopServices>
#include <QUrl>

#include <boost/json/object.hpp>

PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    registrar->messenger().setMethodHandler(
        plugins::kUrlLauncherChannel, [](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
            if (method != "launchUrl") {
                reply(engine::MethodResult::notImplemented());
                return;
            }
            const auto* map = arguments.if_object();
            const auto* url = map ? map->if_contains("url") : nullptr;
            const QUrl address = url && url->is_string()
                ? QUrl(QString::fromUtf8(url->get_string().data(), qsizetype(url->get_string().size())), QUrl::StrictMode)
                : QUrl();
            if (!address.isValid() || address.isRelative()) {
                reply(engine::MethodResult::error("invalid_url", "launchUrl needs an absolute address in \"url\""));
                return;
            }
            reply(engine::MethodResult::success(QDesktopServices::openUrl(address)));
        });
}
