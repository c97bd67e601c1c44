/*
 * Answers calls on the audio recording channel with "not implemented".
 */
#include "plugin_api.h"

PLUGIN_EXPORT void AudioRecordingPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    plugins::registerNotImplemented(registrar, plugins::kAudioRecordingChannel);
}
