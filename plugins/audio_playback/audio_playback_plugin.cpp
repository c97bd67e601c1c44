#include "plugin_api.h"

PLUGIN_EXPORT void AudioPlaybackPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kAudioPlaybackChannel);
}
