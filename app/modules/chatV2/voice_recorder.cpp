/*
 * Builds a fixed-size tool button whose click starts a coroutine that logs one line and ends
 * without suspending, so the task dropped by the click handler has no work left to lose.
 */
#include "modules/chatV2/voice_recorder.h"

#include "modules/chatV2/chat_icons.h"
#include "shared/network/styles/colors.h"

#include <QDebug>

VoiceRecorder::VoiceRecorder(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("voiceRecorder"));
    setAccessibleName(QStringLiteral("Record voice message"));
    setIcon(chatIcon(ChatIcon::Mic, ColorManager::mainColor));
    setIconSize(QSize(24, 24));
    setFixedSize(48, 48);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] { _startRecording(); });
}

QCoro::Task<> VoiceRecorder::_startRecording()
{
    qDebug().noquote() << "Voice recording not supported on this platform";
    co_return;
}
