#include "widgets/capture/capture_dialog.h"

#include <QCamera>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <qcoro/qcorosignal.h>

namespace capture {

namespace {

QString targetPath(Kind kind)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    return QDir(folder).filePath((kind == Kind::Photo ? QStringLiteral("photo_") : QStringLiteral("video_")) + stamp +
                                 (kind == Kind::Photo ? QStringLiteral(".jpg") : QStringLiteral(".mp4")));
}

class CaptureDialog : public QDialog {
public:
    CaptureDialog(Kind kind, QWidget* parent)
        : QDialog(parent)
        , kind_(kind)
    {
        setWindowTitle(kind == Kind::Photo ? QStringLiteral("Take photo") : QStringLiteral("Record video"));
        resize(480, 400);
        auto* column = new QVBoxLayout(this);
        auto* preview = new QVideoWidget(this);
        column->addWidget(preview, 1);
        auto* row = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        action_ = new QPushButton(kind == Kind::Photo ? QStringLiteral("Take photo") : QStringLiteral("Record"), this);
        row->addWidget(cancel);
        row->addStretch();
        row->addWidget(action_);
        column->addLayout(row);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
        session_.setCamera(camera_);
        session_.setVideoOutput(preview);
        if (kind == Kind::Photo) {
            imageCapture_ = new QImageCapture(this);
            session_.setImageCapture(imageCapture_);
            connect(imageCapture_, &QImageCapture::imageSaved, this, [this](int, const QString& file) {
                path_ = file;
                accept();
            });
            connect(imageCapture_, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString& text) {
                error_ = text;
                reject();
            });
            connect(action_, &QPushButton::clicked, this, [this] { imageCapture_->captureToFile(targetPath(kind_)); });
        } else {
            recorder_ = new QMediaRecorder(this);
            session_.setRecorder(recorder_);
            connect(recorder_, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString& text) {
                error_ = text;
                reject();
            });
            connect(action_, &QPushButton::clicked, this, [this] {
                if (recorder_->recorderState() == QMediaRecorder::RecordingState) {
                    recorder_->stop();
                    path_ = recorder_->actualLocation().toLocalFile();
                    accept();
                    return;
                }
                recorder_->setOutputLocation(QUrl::fromLocalFile(targetPath(kind_)));
                recorder_->record();
                action_->setText(QStringLiteral("Stop"));
            });
        }
        camera_->start();
    }

    QString path_;
    QString error_;

private:
    Kind kind_;
    QMediaCaptureSession session_;
    QCamera* camera_ = nullptr;
    QImageCapture* imageCapture_ = nullptr;
    QMediaRecorder* recorder_ = nullptr;
    QPushButton* action_ = nullptr;
};

} // namespace

bool hasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QCoro::Task<Result> take(QWidget* context, Kind kind)
{
    if (!hasCamera())
        co_return Result{std::nullopt, noCamera};
    QPointer<CaptureDialog> dialog = new CaptureDialog(kind, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return Result{};
    Result result;
    if (code == QDialog::Accepted && !dialog->path_.isEmpty())
        result.path = dialog->path_;
    result.error = dialog->error_;
    dialog->deleteLater();
    co_return result;
}

} // namespace capture
