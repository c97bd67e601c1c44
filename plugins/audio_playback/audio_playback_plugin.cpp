// Plays audio addresses with Qt Multimedia, one player per id chosen by the caller.
//
// Methods on the channel, each with {"player": integer id, ...}:
//   "play" {"url"}: plays the address; the same address again resumes where it was paused.
//   "pause", "seek" {"positionMs"}, "dispose".
// Each player reports its length, position and state on the events channel (see plugin_api.h).
#include "plugin_api.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <boost/json/object.hpp>

#include <map>

namespace {

class Players {
public:
    explicit Players(engine::Messenger& messenger)
        : messenger_(messenger)
    {
    }

    void handle(const std::string& method, const boost::json::value& arguments, engine::Reply reply)
    {
        const auto* map = arguments.if_object();
        const auto* idValue = map ? map->if_contains("player") : nullptr;
        if (!idValue || !idValue->is_int64()) {
            reply(engine::MethodResult::error("bad_arguments", "\"player\" must be an integer"));
            return;
        }
        const std::int64_t id = idValue->get_int64();
        if (method == "play") {
            const auto* url = map->if_contains("url");
            if (!url || !url->is_string()) {
                reply(engine::MethodResult::error("bad_arguments", "\"url\" must be a text"));
                return;
            }
            QMediaPlayer* player = playerOf(id);
            const QUrl source(QString::fromUtf8(url->get_string().data(), qsizetype(url->get_string().size())));
            if (player->source() != source)
                player->setSource(source);
            player->play();
        } else if (method == "pause") {
            if (auto it = players_.find(id); it != players_.end())
                it->second->pause();
        } else if (method == "seek") {
            const auto* position = map->if_contains("positionMs");
            if (auto it = players_.find(id); it != players_.end() && position && position->is_int64())
                it->second->setPosition(position->get_int64());
        } else if (method == "dispose") {
            if (auto it = players_.find(id); it != players_.end()) {
                it->second->disconnect();
                it->second->stop();
                it->second->deleteLater();
                players_.erase(it);
                report(id, "state", {{"state", "disposed"}});
            }
        } else {
            reply(engine::MethodResult::notImplemented());
            return;
        }
        reply(engine::MethodResult::success());
    }

private:
    QMediaPlayer* playerOf(std::int64_t id)
    {
        if (auto it = players_.find(id); it != players_.end())
            return it->second;
        auto* player = new QMediaPlayer;
        player->setAudioOutput(new QAudioOutput(player));
        QObject::connect(player, &QMediaPlayer::durationChanged, player, [this, id](qint64 ms) { report(id, "duration", {{"ms", ms}}); });
        QObject::connect(player, &QMediaPlayer::positionChanged, player, [this, id](qint64 ms) { report(id, "position", {{"ms", ms}}); });
        QObject::connect(player, &QMediaPlayer::playbackStateChanged, player, [this, id, player](QMediaPlayer::PlaybackState state) {
            const char* name = "stopped";
            if (state == QMediaPlayer::PlayingState)
                name = "playing";
            else if (state == QMediaPlayer::PausedState)
                name = "paused";
            else if (player->mediaStatus() == QMediaPlayer::EndOfMedia)
                name = "completed";
            report(id, "state", {{"state", name}});
        });
        players_[id] = player;
        return player;
    }

    void report(std::int64_t id, const char* method, boost::json::object fields)
    {
        fields["player"] = id;
        messenger_.invokeMethod(plugins::kAudioPlaybackEventsChannel, method, std::move(fields), [](engine::MethodResult) {});
    }

    engine::Messenger& messenger_;
    std::map<std::int64_t, QMediaPlayer*> players_;
};

} // namespace

// The players take over the channel. Called by the plug-in (audio_playback_loader.cpp) when the channel
// is first used, so that Qt Multimedia is loaded then and not at the program's start.
PLUGIN_EXPORT void AudioPlaybackBackendAttach(engine::Messenger* messenger)
{
    auto* players = new Players(*messenger); // lives as long as the process
    messenger->setMethodHandler(plugins::kAudioPlaybackChannel,
                                [players](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
                                    players->handle(method, arguments, std::move(reply));
                                });
}
