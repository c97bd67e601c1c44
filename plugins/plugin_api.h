#pragma once
// Shared declarations of the native plug-ins: their registration functions and channel names.

#include "engine/plugin_registrar.h"

#include <QWidget>

#if defined(_WIN32)
#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace plugins {
inline constexpr const char* kAudioPlaybackChannel = "quenridge/audio_playback";
// The audio player reports back on this channel: methods "duration" and "position" {"player", "ms"} and
// "state" {"player", "state": "stopped" | "playing" | "paused" | "completed" | "disposed"}.
inline constexpr const char* kAudioPlaybackEventsChannel = "quenridge/audio_playback/events";
inline constexpr const char* kEmojiPickerChannel = "quenridge/emoji_picker";
inline constexpr const char* kFileSelectorChannel = "quenridge/file_selector";
inline constexpr const char* kPushCoreChannel = "quenridge/push_core";
inline constexpr const char* kPdfRenderChannel = "quenridge/pdf_render";
inline constexpr const char* kPermissionsChannel = "quenridge/permissions";
inline constexpr const char* kPrintingChannel = "quenridge/printing";
inline constexpr const char* kAudioRecordingChannel = "quenridge/audio_recording";
inline constexpr const char* kShareChannel = "quenridge/share";
inline constexpr const char* kUrlLauncherChannel = "quenridge/url_launcher";

// The parent of a window a plug-in shows for the call whose handler runs now: the widget the call is
// made for, so that the window belongs to the caller's screen and closes with it; else the window of
// the plug-in's view.
inline QWidget* windowParent(const engine::Messenger& messenger, QWidget* view)
{
    if (QWidget* caller = messenger.caller())
        return caller;
    return view ? view->window() : nullptr;
}

// A plug-in whose methods are not built yet answers every call with "not implemented".
inline void registerNotImplemented(engine::PluginRegistrar* registrar, const char* channel)
{
    registrar->messenger().setMethodHandler(
        channel, [](const std::string&, const boost::json::value&, engine::Reply reply) { reply(engine::MethodResult::notImplemented()); });
}
} // namespace plugins
