#pragma once
// The icons of the chat screens, drawn from vector outlines in any colour.

#include <QColor>
#include <QIcon>

enum class ChatIcon {
    AttachFile,
    BrokenImage,
    CameraAlt,
    Chat,
    ContentCopy,
    Description,
    Edit,
    EmojiEmotions,
    InsertDriveFile,
    Photo,
    Send,
    WifiOff,
    Delete,
    Download,
    ExitToApp,
    GroupAdd,
    Mic,
    Pause,
    PlayArrow,
    Star,
    Add,
    ArrowForward,
    ChatBubbleOutline,
    People,
    Wifi,
};

QIcon chatIcon(ChatIcon icon, const QColor& color);
