#pragma once
// The voice player of a message bubble: play and pause, a seek bar, the position and the length. It
// drives the audio-playback plug-in and shows what the player reports back.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QLabel;
class QSlider;
class QToolButton;

class WindowsAudioPlayerWidget final : public QWidget {
    Q_OBJECT
public:
    enum class PlayerState { Stopped, Playing, Paused, Completed, Disposed };

    explicit WindowsAudioPlayerWidget(QString audioAddress, QWidget* parent = nullptr);
    ~WindowsAudioPlayerWidget() override;

    const QString audioAddress;

    // Pauses while playing; otherwise plays audioAddress (resuming after a pause).
    QCoro::Task<> _togglePlayPause();
    // Whole minutes, ":", seconds in two digits ("0:05", "1:07", "61:00").
    static QString _formatDuration(std::chrono::milliseconds duration);

    std::optional<std::chrono::milliseconds> duration() const { return _duration; }
    std::chrono::milliseconds position() const { return _position; }
    PlayerState playerState() const { return _playerState; }
    int playerId() const { return playerId_; }
    QSlider* seekBar() const { return seekBar_; }
    QLabel* positionText() const { return positionText_; }
    QLabel* durationText() const { return durationText_; }
    QToolButton* playButton() const { return playButton_; }

    // The player's reports.
    void onDuration(std::chrono::milliseconds duration);
    void onPosition(std::chrono::milliseconds position);
    void onState(PlayerState state);

private:
    void refresh();

    int playerId_;
    std::optional<std::chrono::milliseconds> _duration;
    std::chrono::milliseconds _position{0};
    PlayerState _playerState = PlayerState::Stopped;
    QSlider* seekBar_ = nullptr;
    QLabel* positionText_ = nullptr;
    QLabel* durationText_ = nullptr;
    QToolButton* playButton_ = nullptr;
};
