// The audio playback plug-in as the host registers it. The players themselves, with Qt Multimedia and
// the sound system's libraries behind it, live in a library of their own beside this one
// (audio_playback_backend), loaded when the channel is first used: a program that plays nothing never
// loads them, and none of it weighs on the start.
#include "plugin_api.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

using Attach = void (*)(engine::Messenger*);

// The backend library beside the library that holds this code.
QString backendPath()
{
    Dl_info info{};
    const QString name = QStringLiteral("libaudio_playback_backend.so");
    if (dladdr(reinterpret_cast<void*>(&backendPath), &info) == 0 || !info.dli_fname)
        return name;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(name);
}

} // namespace

PLUGIN_EXPORT void AudioPlaybackPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    engine::Messenger* messenger = &registrar->messenger();
    messenger->setMethodHandler(
        plugins::kAudioPlaybackChannel, [messenger](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
            static QLibrary backend(backendPath());
            const auto attach = reinterpret_cast<Attach>(backend.resolve("AudioPlaybackBackendAttach"));
            if (!attach) {
                reply(
                    engine::MethodResult::error("unavailable", "audio playback cannot be loaded: " + backend.errorString().toStdString()));
                return;
            }
            attach(messenger); // replaces this handler
            messenger->invokeMethod(plugins::kAudioPlaybackChannel, method, arguments, std::move(reply));
        });
}
