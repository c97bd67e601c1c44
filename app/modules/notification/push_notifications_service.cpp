/*
 * Logs that push notifications are unsupported and finishes at once, without ever suspending.
 */
#include "modules/notification/push_notifications_service.h"

#include "core/logging.h"

#include <QDebug>

QCoro::Task<> PushNotificationsService::init()
{
    qCDebug(lcNotifications).noquote() << "🔕 Push Notifications not supported on this platform";
    co_return;
}
