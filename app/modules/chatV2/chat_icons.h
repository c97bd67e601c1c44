#pragma once
// The icons of the chat screens, drawn from vector outlines in any colour.

#include <QColor>
#include <QIcon>

enum class ChatIcon {
    BrokenImage,
    Delete,
    Download,
    ExitToApp,
    GroupAdd,
    Mic,
    Pause,
    PlayArrow,
    Star,
};

QIcon chatIcon(ChatIcon icon, const QColor& color);
