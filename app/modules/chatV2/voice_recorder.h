#pragma once
// The composer's microphone button. This build records nothing: pressing it only leaves a console trace.

#include <QToolButton>

#include <qcoro/qcorotask.h>

class VoiceRecorder final : public QToolButton {
    Q_OBJECT
public:
    explicit VoiceRecorder(QWidget* parent = nullptr);

    QCoro::Task<> _startRecording();
};
