/*
 * Hands notification taps to one listener through a stream shared by the whole process.
 */
#include "modules/notification/local_notification_service.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

bool NotificationTapStream::listen(Listener listener)
{
    if (listener_)
        return false;
    listener_ = std::move(listener);
    return true;
}

void NotificationTapStream::add(NotificationResponse response)
{
    // Posted to the event loop, so add() returns before the listener runs. A response that finds
    // no listener when its turn comes is dropped.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, response = std::move(response)] {
        if (listener_)
            listener_(response);
    });
}

QCoro::Task<> LocalNotificationService::init()
{
    qCDebug(lcNotifications).noquote() << "Local notifications are not supported on this platform.";
    co_return;
}

NotificationTapStream& LocalNotificationService::streamController()
{
    static NotificationTapStream stream;
    return stream;
}
