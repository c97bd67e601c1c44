/*
 * Shows playback controls for one audio address, while the playing itself happens behind a method
 * channel. Commands such as play, pause, seek and dispose go out through call(), each tagged with
 * the player's number, and nothing waits for their result. Reports come back on a separate events
 * channel to one shared handler, which finds the widget in a table by that number. The widget
 * stores the reported duration, position or state and redraws from those fields in refresh(), so
 * what it shows follows the reports and not the clicks.
 */
#include "modules/chatV2/windows_audio_player_widget.h"

#include "core/channels.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/chatV2/chat_icons.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include "plugin_api.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using std::chrono::milliseconds;

namespace {

// The players on screen by id; the events channel hands each report to its player.
QHash<int, QPointer<WindowsAudioPlayerWidget>>& players()
{
    static QHash<int, QPointer<WindowsAudioPlayerWidget>> table;
    return table;
}

// An unknown or empty name gives nullopt, and the caller then leaves the player's state as it was.
std::optional<WindowsAudioPlayerWidget::PlayerState> stateNamed(const QString& name)
{
    using State = WindowsAudioPlayerWidget::PlayerState;
    if (name == QLatin1String("stopped"))
        return State::Stopped;
    if (name == QLatin1String("playing"))
        return State::Playing;
    if (name == QLatin1String("paused"))
        return State::Paused;
    if (name == QLatin1String("completed"))
        return State::Completed;
    if (name == QLatin1String("disposed"))
        return State::Disposed;
    return std::nullopt;
}

void onReport(const std::string& method, const boost::json::value& arguments, engine::Reply reply)
{
    // Answered before anything is checked, so the early returns below still leave the sender with
    // a reply.
    reply(engine::MethodResult::success());
    const auto* map = arguments.if_object();
    const auto* id = map ? map->if_contains("player") : nullptr;
    if (!id || !id->is_int64())
        return;
    // An unknown number yields a null QPointer, the same as a widget already destroyed, so one
    // test covers both.
    WindowsAudioPlayerWidget* player = players().value(int(id->get_int64()));
    if (!player) // gone from the screen: the report is dropped
        return;
    if (method == "duration" || method == "position") {
        const auto* ms = map->if_contains("ms");
        if (!ms || !ms->is_number())
            return;
        // A negative time counts as zero.
        const milliseconds value(std::max<std::int64_t>(0, ms->to_number<std::int64_t>()));
        if (method == "duration")
            player->onDuration(value);
        else
            player->onPosition(value);
    } else if (method == "state") {
        if (const auto state = stateNamed(json::string(*map, "state").value_or(QString())))
            player->onState(*state);
    }
}

void call(const char* method, boost::json::object arguments)
{
    // The lambda captures nothing: method and arguments are coroutine parameters, so they live in
    // the coroutine's own frame after call() has returned and the lambda is gone. No widget is
    // touched after the await, which lets the destructor use call() too.
    detach([](std::string method, boost::json::object arguments) -> QCoro::Task<> {
        auto reply = channels::invoke(plugins::kAudioPlaybackChannel, method, std::move(arguments));
        const engine::MethodResult result = co_await reply;
        if (!result.ok())
            qDebug().noquote() << "Audio player" << QString::fromStdString(method)
                               << "failed:" << QString::fromStdString(result.errorMessage);
    }(method, std::move(arguments)));
}

// Numbers start at 1 and are not handed out again when a player goes, so a late report for an old
// player can't reach a newer one.
int nextPlayerId()
{
    static int last = 0;
    return ++last;
}

} // namespace

WindowsAudioPlayerWidget::WindowsAudioPlayerWidget(QString audioAddress_, QWidget* parent)
    : QWidget(parent)
    , audioAddress(std::move(audioAddress_))
    , playerId_(nextPlayerId())
{
    setObjectName(QStringLiteral("audioPlayer"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "chat-audio-player");
    setFixedSize(350, 100);
    // Time runs left to right on a seek bar in every language.
    setLayoutDirection(Qt::LeftToRight);

    auto& messenger = channels::messenger();
    // The first player installs the handler and later ones share it, since onReport picks the
    // target by number.
    if (!messenger.hasHandler(plugins::kAudioPlaybackEventsChannel))
        messenger.setMethodHandler(plugins::kAudioPlaybackEventsChannel, onReport);
    players().insert(playerId_, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(0);
    seekBar_ = new QSlider(Qt::Horizontal, this);
    seekBar_->setObjectName(QStringLiteral("audioSeekBar"));
    seekBar_->setAccessibleName(QStringLiteral("Position"));
    // With an empty range the handle has nowhere to go until a duration is reported.
    seekBar_->setRange(0, 0);
    ui::setRole(seekBar_, "chat-audio-seek");
    column->addWidget(seekBar_);
    auto* row = new QHBoxLayout;
    positionText_ = ui::plainLabel({}, this);
    positionText_->setObjectName(QStringLiteral("audioPosition"));
    durationText_ = ui::plainLabel({}, this);
    durationText_->setObjectName(QStringLiteral("audioDuration"));
    for (QLabel* label : {positionText_, durationText_}) {
        label->setFont(styles::dmSansFont(13));
        ui::setRole(label, "chat-audio-time");
    }
    playButton_ = new QToolButton(this);
    playButton_->setObjectName(QStringLiteral("audioPlayPause"));
    playButton_->setIconSize(QSize(32, 32));
    playButton_->setFixedSize(48, 48);
    playButton_->setAutoRaise(true);
    playButton_->setCursor(Qt::PointingHandCursor);
    row->addWidget(positionText_);
    row->addStretch(1);
    row->addWidget(playButton_);
    row->addStretch(1);
    row->addWidget(durationText_);
    column->addLayout(row);

    connect(playButton_, &QToolButton::clicked, this, [this] { _togglePlayPause(); });
    // sliderMoved comes from the user's drag and not from setValue(), so the updates in refresh()
    // don't send seeks back. The bar counts whole seconds: 75 becomes 75000 ms, widened to 64 bits
    // before the multiplication.
    connect(seekBar_, &QSlider::sliderMoved, this, [this](int seconds) {
        call("seek", {{"player", playerId_}, {"positionMs", std::int64_t(seconds) * 1000}});
    });
    refresh();
}

WindowsAudioPlayerWidget::~WindowsAudioPlayerWidget()
{
    // Taken out of the table first, so reports still arriving find no player.
    players().remove(playerId_);
    call("dispose", {{"player", playerId_}});
}

// Part seconds are cut off and minutes don't roll over into hours: 75999 ms gives "1:15", 3605 s
// gives "60:05".
QString WindowsAudioPlayerWidget::_formatDuration(milliseconds duration)
{
    const auto seconds = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<> WindowsAudioPlayerWidget::_togglePlayPause()
{
    // Decided by the last reported state; anything but Playing sends play with the address, also
    // when resuming from a pause.
    if (_playerState == PlayerState::Playing)
        call("pause", {{"player", playerId_}});
    else
        call("play", {{"player", playerId_}, {"url", audioAddress.toStdString()}});
    co_return;
}

void WindowsAudioPlayerWidget::onDuration(milliseconds duration)
{
    _duration = duration;
    refresh();
}

void WindowsAudioPlayerWidget::onPosition(milliseconds position)
{
    _position = position;
    refresh();
}

void WindowsAudioPlayerWidget::onState(PlayerState state)
{
    _playerState = state;
    refresh();
}

void WindowsAudioPlayerWidget::refresh()
{
    const int length = _duration ? int(std::chrono::duration_cast<std::chrono::seconds>(*_duration).count()) : 0;
    const int at = int(std::chrono::duration_cast<std::chrono::seconds>(_position).count());
    // While the user holds the handle, reports leave the bar alone so it isn't pulled away; the
    // time labels still change.
    if (!seekBar_->isSliderDown()) {
        // The range goes before the value because QSlider limits a value to its current range.
        // With length 75, a position of 80 is shown at 75.
        seekBar_->setRange(0, length);
        seekBar_->setValue(length >= 1 ? std::clamp(at, 0, length) : 0);
    }
    positionText_->setText(_formatDuration(_position));
    durationText_->setText(_duration ? _formatDuration(*_duration) : QStringLiteral("0:00"));
    const bool playing = _playerState == PlayerState::Playing;
    playButton_->setIcon(chatIcon(playing ? ChatIcon::Pause : ChatIcon::PlayArrow, ColorManager::mainColor));
    playButton_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}
