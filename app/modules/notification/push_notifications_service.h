#pragma once
// Push notifications; this desktop build has none.

#include <qcoro/qcorotask.h>

class PushNotificationsService {
public:
    static QCoro::Task<> init();
};
