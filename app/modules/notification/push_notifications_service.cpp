#include "modules/notification/push_notifications_service.h"

#include <QDebug>

QCoro::Task<> PushNotificationsService::init()
{
    qDebug().noquote() << "🔕 Push Notifications not supported on this platform";
    co_return;
}
