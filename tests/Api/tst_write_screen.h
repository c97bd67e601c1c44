#pragma once
// A screen on a root whose message bars are recorded. Each bar is dismissed as soon as it is shown, so
// the next one follows at once.

#include "ui/message_bar.h"
#include "ui/root.h"

#include <QPointer>
#include <QStringList>

#include <memory>

namespace writetest {

struct Screen {
    std::unique_ptr<ui::Root> root;
    QPointer<QWidget> screen;
    QStringList bars; // texts of the message bars shown, in order

    void open()
    {
        root = std::make_unique<ui::Root>();
        root->resize(800, 600);
        screen = new QWidget;
        root->setHome(screen, QStringLiteral("home"));
        ui::MessageBar* messages = root->messageBar();
        QObject::connect(messages, &ui::MessageBar::barShown, root.get(), [this, messages](const QString& text) {
            bars << text;
            QMetaObject::invokeMethod(messages, &ui::MessageBar::hideCurrent, Qt::QueuedConnection);
        });
    }

    void close()
    {
        root.reset();
        bars.clear();
    }
};

inline const QString rateLimitText = QStringLiteral("Too many attempts. Please wait one minute before trying again.");

} // namespace writetest
