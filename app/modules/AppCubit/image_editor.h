#pragma once
// The profile picture editor: turns the picture in quarter turns and crops it to a rectangle drawn
// with the mouse. "Done" closes its dialog with the edited picture as JPEG bytes; "Cancel" closes it
// without a value.

#include <QFrame>
#include <QImage>
#include <QRect>

class QPushButton;

namespace account {

class CropCanvas;

class ImageEditorDialog final : public QFrame {
    Q_OBJECT
public:
    explicit ImageEditorDialog(QImage image, QWidget* parent = nullptr);

    void rotateLeft();
    void rotateRight();
    // The crop in the coordinates of the turned picture; clipped to it. An empty rectangle keeps the
    // whole picture.
    void setCropRect(const QRect& rect);
    QRect cropRect() const;
    // The picture as it is now: turned, then cropped.
    QImage editedImage() const;
    static QByteArray encode(const QImage& image);

    QPushButton* doneButton() const { return done_; }
    QPushButton* cancelButton() const { return cancel_; }

    QSize sizeHint() const override { return {460, 520}; }

private:
    void turn(int quarterTurns);

    QImage original_;
    int quarterTurns_ = 0;
    CropCanvas* canvas_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace account
