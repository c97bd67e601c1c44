/*
 * Shows the camera's preview with two buttons and hands a single result to a callback. The
 * constructor wires one camera into a capture session, then adds either an image capture or a
 * recorder, depending on the kind. The action button writes to a time-stamped file in the
 * temporary folder. A saved photo, a stopped recording, an error and Cancel all end in report(),
 * which calls the callback the first time and does nothing after that.
 */
#include "widgets/capture/capture_dialog.h"

#include <QCamera>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <utility>

namespace capture {

namespace {

// The millisecond stamp keeps successive captures apart: a photo taken at 1700000000000 becomes
// photo_1700000000000.jpg, a video video_1700000000000.mp4.
QString targetPath(Kind kind)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    return QDir(folder).filePath((kind == Kind::Photo ? QStringLiteral("photo_") : QStringLiteral("video_")) + stamp +
                                 (kind == Kind::Photo ? QStringLiteral(".jpg") : QStringLiteral(".mp4")));
}

// The preview and its buttons; reports once, and stops the camera when deleted.
class CameraPanel : public QWidget {
public:
    CameraPanel(Kind kind, Done done)
        : kind_(kind)
        , done_(std::move(done))
    {
        setObjectName(QStringLiteral("cameraPanel"));
        setMinimumSize(440, 320);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* preview = new QVideoWidget(this);
        column->addWidget(preview, 1);
        auto* row = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cancelCapture"));
        action_ = new QPushButton(kind == Kind::Photo ? QStringLiteral("Take photo") : QStringLiteral("Record"), this);
        action_->setObjectName(QStringLiteral("capture"));
        row->addWidget(cancel);
        row->addStretch();
        row->addWidget(action_);
        column->addLayout(row);
        // An empty Result, with neither path nor error, is how a cancel differs from a failure,
        // which carries the error text.
        connect(cancel, &QPushButton::clicked, this, [this] { report({}); });

        // Camera, image capture and recorder are children of the panel, so they go away with it.
        camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
        session_.setCamera(camera_);
        session_.setVideoOutput(preview);
        if (kind == Kind::Photo) {
            imageCapture_ = new QImageCapture(this);
            session_.setImageCapture(imageCapture_);
            // The click only starts the capture. The result waits for this signal, so the path is
            // reported once the file has been written, and it is the path the capture names.
            connect(imageCapture_, &QImageCapture::imageSaved, this, [this](int, const QString& file) { report({file, {}}); });
            connect(imageCapture_, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString& text) {
                report({std::nullopt, text});
            });
            connect(action_, &QPushButton::clicked, this, [this] { imageCapture_->captureToFile(targetPath(kind_)); });
        } else {
            recorder_ = new QMediaRecorder(this);
            session_.setRecorder(recorder_);
            connect(recorder_, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString& text) {
                report({std::nullopt, text});
            });
            // One button does both jobs, told apart by the recorder's state: the first click picks
            // a file and starts, a click while recording stops and reports.
            connect(action_, &QPushButton::clicked, this, [this] {
                if (recorder_->recorderState() == QMediaRecorder::RecordingState) {
                    recorder_->stop();
                    const QString file = recorder_->actualLocation().toLocalFile();
                    // An empty location becomes "no path", so the receiver need not also test for
                    // an empty string.
                    report({file.isEmpty() ? std::nullopt : std::optional(file), {}});
                    return;
                }
                recorder_->setOutputLocation(QUrl::fromLocalFile(targetPath(kind_)));
                recorder_->record();
                action_->setText(QStringLiteral("Stop"));
            });
        }
        camera_->start();
    }

private:
    // The callback is moved out of the member before it is called. A late signal, such as an error
    // after Cancel, then finds an empty function and is dropped, and the callable stays alive in
    // the local variable even if calling it leads to the panel being deleted.
    void report(Result result)
    {
        if (auto done = std::exchange(done_, {}))
            done(std::move(result));
    }

    Kind kind_;
    // Empty once the result has been reported.
    Done done_;
    QMediaCaptureSession session_;
    QCamera* camera_ = nullptr;
    QImageCapture* imageCapture_ = nullptr;
    QMediaRecorder* recorder_ = nullptr;
    QPushButton* action_ = nullptr;
};

} // namespace

bool cameraPresent()
{
    // Asked afresh on each call, so a camera plugged in later is found.
    return !QMediaDevices::videoInputs().isEmpty();
}

QWidget* cameraPanel(Kind kind, Done done)
{
    // Created without a parent: whoever receives it has to place it in a widget or delete it.
    return new CameraPanel(kind, std::move(done));
}

} // namespace capture
