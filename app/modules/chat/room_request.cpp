#include "modules/chat/room_request.h"

#include "modules/chatV2/websocket_manager.h"

RoomRequest::RoomRequest(WebSocketManager& manager, std::chrono::milliseconds timeout)
    : manager_(manager)
    , timeout_(timeout)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RoomRequest::onTimeout);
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
    const session::Work work = session::Work::now();
    const bool handed = manager_.send(frame);
    asked_.emplace(Asked{asker, form, name, handed ? manager_.channelNumber() : 0, work, Phase::Waiting});
    timer_.start(timeout_);
    emit waitChanged();
}

void RoomRequest::refuse()
{
    if (!asked_ || asked_->phase == Phase::Over)
        return;
    asked_->phase = Phase::Over;
    timer_.stop();
    emit waitChanged();
}

bool RoomRequest::answer(const QString& name)
{
    if (!asked_ || asked_->name != name || !mayBeAnswered())
        return false;
    asked_.reset();
    timer_.stop();
    emit waitChanged();
    return true;
}

void RoomRequest::leave(const QObject* asker)
{
    if (!asked_ || (asked_->asker && asked_->asker != asker))
        return;
    asked_.reset();
    timer_.stop();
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
