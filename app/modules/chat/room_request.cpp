#include "modules/chat/room_request.h"

#include "modules/chatV2/websocket_manager.h"

#include <unordered_map>

namespace {

QSet<QString>& retiredNames(WebSocketManager& manager)
{
    static std::unordered_map<const WebSocketManager*, QSet<QString>> names; // nodes stay where they are
    const auto found = names.find(&manager);
    if (found != names.end())
        return found->second;
    QObject::connect(&manager, &QObject::destroyed, [key = &manager] { names.erase(key); });
    return names[&manager];
}

} // namespace

RoomRequest::RoomRequest(WebSocketManager& manager, std::chrono::milliseconds timeout)
    : manager_(manager)
    , timeout_(timeout)
    , retired_(retiredNames(manager))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RoomRequest::onTimeout);
    connect(&manager_, &WebSocketManager::channelGone, this, &RoomRequest::onChannelGone);
}

bool RoomRequest::waits(const QObject* asker) const
{
    return asked_ && asked_->asker == asker && (asked_->phase == Phase::Waiting || asked_->phase == Phase::WaitingAgain);
}

bool RoomRequest::mayBeAnswered() const
{
    // The answer comes on the connection that carried the request, within the session that sent it.
    return asked_ && asked_->asker && asked_->channel != 0 && asked_->channel == manager_.channelNumber() && !asked_->work.ended();
}

bool RoomRequest::waitAgain(QObject* asker, const QString& form)
{
    if (!asked_ || asked_->asker != asker || asked_->form != form || asked_->phase != Phase::TimedOut || !mayBeAnswered())
        return false;
    asked_->phase = Phase::WaitingAgain;
    timer_.start(timeout_);
    emit waitChanged();
    return true;
}

void RoomRequest::send(QObject* asker, const QString& form, const QString& name, const boost::json::object& frame)
{
    retire(); // an earlier request, replaced: its late answer opens nothing
    retired_.remove(name);
    const session::Work work = session::Work::now();
    const bool handed = manager_.send(frame);
    asked_.emplace(Asked{asker, form, name, handed ? manager_.channelNumber() : 0, work, Phase::Waiting});
    timer_.start(timeout_);
    emit waitChanged();
}

void RoomRequest::retire()
{
    if (asked_)
        retired_.insert(asked_->name);
    asked_.reset();
    timer_.stop();
}

bool RoomRequest::answer(const std::optional<QString>& name)
{
    if (name && retired_.contains(*name))
        return false;
    if (name && asked_ && *name == asked_->name) {
        if (!mayBeAnswered())
            return false;
        retire(); // answered: a second answer bearing its name opens nothing
        emit waitChanged();
        return true;
    }
    // No name, or one never asked for: the server answered as it does, and the room opens; a request
    // waiting is over with it (its screen makes way for the room).
    if (asked_ && asked_->work.ended())
        return false;
    const bool waited = asked_.has_value();
    retire();
    if (waited)
        emit waitChanged();
    return true;
}

void RoomRequest::leave(const QObject* asker)
{
    if (!asked_ || (asked_->asker && asked_->asker != asker))
        return;
    retire();
}

void RoomRequest::onChannelGone()
{
    // No answer can come on a connection that has gone: the request ends now, and the next tap sends.
    if (!asked_ || asked_->channel == 0 || asked_->channel == manager_.channelNumber())
        return;
    const bool waited = asked_->phase == Phase::Waiting || asked_->phase == Phase::WaitingAgain;
    retire();
    if (waited)
        emit waitChanged();
}

void RoomRequest::onTimeout()
{
    if (!asked_ || (asked_->phase != Phase::Waiting && asked_->phase != Phase::WaitingAgain))
        return;
    // After a first time-out a tap for the same room may wait once more; after a second the next tap sends.
    asked_->phase = asked_->phase == Phase::Waiting ? Phase::TimedOut : Phase::Over;
    QPointer<QObject> asker = asked_->asker;
    emit waitChanged();
    if (asker)
        emit timedOut(asker);
}
