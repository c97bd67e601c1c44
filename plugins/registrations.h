#pragma once
// Registration functions of the ten native plug-ins. Only declarations, so that a host compiles them
// without the plug-ins' own headers.

namespace engine {
class PluginRegistrar;
}

extern "C" {
void AudioPlaybackPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void EmojiPickerPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void PushCorePluginRegisterWithRegistrar(engine::PluginRegistrar*);
void PdfRenderPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void PermissionsPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void PrintingPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void AudioRecordingPluginRegisterWithRegistrar(engine::PluginRegistrar*);
void SharePluginRegisterWithRegistrar(engine::PluginRegistrar*);
void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar*);
}
