#pragma once
// Local notifications. This desktop build has none; the stream of notification taps is kept so that
// start-up's routing of a tap is in place.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The answer of the platform when the user taps a notification.
struct NotificationResponse {
    std::optional<QString> payload; // JSON text
};

// A stream with a single listener. Events are delivered one at a time, as events of the loop.
class NotificationTapStream {
public:
    using Listener = std::function<void(const NotificationResponse&)>;

    // False when the stream already has its listener.
    bool listen(Listener listener);
    bool hasListener() const { return static_cast<bool>(listener_); }
    void add(NotificationResponse response);

private:
    Listener listener_;
};

class LocalNotificationService {
public:
    static QCoro::Task<> init();
    // Created at its first use.
    static NotificationTapStream& streamController();
};
