// The native plug-ins in the order every host registers them.

#include "host_startup.h"

#include "engine/embedder.h"
#include "registrations.h"

namespace host {

const std::vector<NativePlugin>& nativePlugins()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<NativePlugin> plugins = {
        {"AudioPlaybackPlugin", AudioPlaybackPluginRegisterWithRegistrar},
        {"EmojiPickerPlugin", EmojiPickerPluginRegisterWithRegistrar},
        {"FileSelectorPlugin", FileSelectorPluginRegisterWithRegistrar},
        {"PushCorePlugin", PushCorePluginRegisterWithRegistrar},
        {"PdfRenderPlugin", PdfRenderPluginRegisterWithRegistrar},
        {"PermissionsPlugin", PermissionsPluginRegisterWithRegistrar},
        {"PrintingPlugin", PrintingPluginRegisterWithRegistrar},
        {"AudioRecordingPlugin", AudioRecordingPluginRegisterWithRegistrar},
        {"SharePlugin", SharePluginRegisterWithRegistrar},
        {"UrlLauncherPlugin", UrlLauncherPluginRegisterWithRegistrar},
    };
    return plugins;
}

void RegisterNativePlugins(engine::Engine& engine)
{
    // The registrar is looked up by name, and the engine answers the same object for the same
    // name, so each entry needs its own. Run this before the application's entry point: a method
    // invoked on a channel that has no handler yet is answered as a missing plug-in.
    for (const NativePlugin& plugin : nativePlugins())
        plugin.registerWithRegistrar(engine.registrarForPlugin(plugin.registrationName));
}

} // namespace host
