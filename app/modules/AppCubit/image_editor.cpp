/*
 * Lets the user turn and crop a picture and hands the result back as JPEG bytes. The dialog keeps
 * the untouched original and a count of quarter turns; the canvas holds the turned copy and a crop
 * in that copy's own pixels. Every turn is made afresh from the original and put into the canvas,
 * which resets the crop, so turning has to come before cropping. "Done" cuts the crop out of the
 * canvas's picture, encodes it and closes the popup with the bytes.
 */
#include "modules/AppCubit/image_editor.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

namespace account {

// Shows the turned picture fitted into the widget, dims what lies outside the crop and lets the user
// draw a new crop with the mouse. A click without a drag keeps the whole picture again.
class CropCanvas : public QWidget {
public:
    explicit CropCanvas(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("cropCanvas"));
        setMinimumSize(240, 240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::CrossCursor);
        // A picture is never mirrored, whatever the text direction.
        setLayoutDirection(Qt::LeftToRight);
    }

    void setImage(QImage image)
    {
        // The old crop is in the old picture's pixels and may not fit the new one, so both change
        // together.
        image_ = std::move(image);
        crop_ = image_.rect();
        update();
    }
    const QImage& image() const { return image_; }

    void setCrop(const QRect& rect)
    {
        // Clipping keeps the crop inside the picture: on a 100 x 80 picture, a 30 x 30 rectangle
        // at (90, 70) becomes 10 x 10. One that is empty or lies wholly outside selects the whole
        // picture.
        const QRect clipped = rect.normalized() & image_.rect();
        crop_ = clipped.isEmpty() ? image_.rect() : clipped;
        update();
    }
    QRect crop() const { return crop_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorManager::material::grey200);
        // A null picture has no width, and toWidget() divides by it.
        if (image_.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target = shown();
        p.drawImage(target, image_);
        const QRectF cropped = toWidget(crop_);
        QPainterPath outside;
        outside.addRect(target);
        outside.addRect(cropped);
        // With the odd-even rule a point inside both rectangles counts twice and stays clear; only
        // the ring between picture and crop is dimmed.
        outside.setFillRule(Qt::OddEvenFill);
        p.fillPath(outside, ColorManager::material::black54);
        p.setPen(QPen(ColorManager::mainColor, 2));
        // A pen 2 wide straddles its line, so the frame is drawn 1 further in to stay within the
        // crop.
        p.drawRect(cropped.adjusted(1, 1, -1, -1));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The anchor is kept in picture pixels, not widget ones, so it still holds if the widget
        // is resized during the drag.
        anchor_ = toImage(event->position());
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragging_)
            return;
        const QPoint at = toImage(event->position());
        // Set directly and not through setCrop(), so a drag that is still tiny shows as it is
        // instead of jumping to the whole picture.
        crop_ = QRect(anchor_, at).normalized() & image_.rect();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!dragging_)
            return;
        dragging_ = false;
        const QPoint at = toImage(event->position());
        const QRect drawn = QRect(anchor_, at).normalized() & image_.rect();
        // Less than 4 picture pixels either way counts as a click: 3 x 200 brings the whole
        // picture back, 4 x 4 stays.
        setCrop(drawn.width() < 4 || drawn.height() < 4 ? QRect() : drawn);
    }

private:
    // Where the picture lies in the widget, in proportion and centred.
    QRectF shown() const
    {
        QSizeF size = image_.size();
        // Leaves 8 free on each side. An 800 x 400 picture in a 416 x 316 widget is fitted into
        // 400 x 300, becomes 400 x 200 and lies at (8, 58).
        size.scale(QSizeF(width() - 16, height() - 16), Qt::KeepAspectRatio);
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    QRectF toWidget(const QRect& r) const
    {
        const QRectF s = shown();
        // The proportion is kept, so one scale serves both axes. In the example above it is 0.5,
        // and a crop at (100, 50) of 200 x 100 is drawn at (58, 83) as 100 x 50.
        const qreal scale = s.width() / image_.width();
        return QRectF(s.left() + r.x() * scale, s.top() + r.y() * scale, r.width() * scale, r.height() * scale);
    }
    QPoint toImage(const QPointF& point) const
    {
        const QRectF s = shown();
        const qreal scale = s.width() / std::max(1, image_.width());
        if (scale <= 0)
            return {};
        // The inverse of toWidget(). Points beyond the picture are pulled to its edge, so a drag
        // may end outside it. The upper bound is one past the last pixel, which is why callers
        // intersect with the picture's rectangle.
        const int x = std::clamp(int((point.x() - s.left()) / scale), 0, image_.width());
        const int y = std::clamp(int((point.y() - s.top()) / scale), 0, image_.height());
        return {x, y};
    }

    QImage image_;
    QRect crop_;
    QPoint anchor_;
    bool dragging_ = false;
};

namespace {

// `tone` names the button's colour in the editor's looks.
QPushButton* textButton(const QString& text, const QString& objectName, const char* tone, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    ui::setRole(button, "image-editor-button");
    ui::setState(button, "tone", QString::fromLatin1(tone));
    return button;
}

} // namespace

ImageEditorDialog::ImageEditorDialog(QImage image, QWidget* parent)
    : QFrame(parent)
    , original_(std::move(image))
{
    setObjectName(QStringLiteral("imageEditor"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "image-editor");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* title = ui::plainLabel(QStringLiteral("Edit picture"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    ui::setRole(title, "image-editor-title");
    column->addWidget(title);

    auto* hint = ui::plainLabel(QStringLiteral("Drag over the picture to crop it."), this);
    ui::setRole(hint, "image-editor-hint");
    column->addWidget(hint);

    canvas_ = new CropCanvas(this);
    canvas_->setImage(original_);
    column->addWidget(canvas_, 1);

    auto* tools = new QHBoxLayout;
    auto* left = textButton(QStringLiteral("Rotate left"), QStringLiteral("rotateLeft"), "main", this);
    auto* right = textButton(QStringLiteral("Rotate right"), QStringLiteral("rotateRight"), "main", this);
    auto* reset = textButton(QStringLiteral("Reset"), QStringLiteral("resetEdits"), "grey", this);
    connect(left, &QPushButton::clicked, this, &ImageEditorDialog::rotateLeft);
    connect(right, &QPushButton::clicked, this, &ImageEditorDialog::rotateRight);
    connect(reset, &QPushButton::clicked, this, [this] {
        // The count and the picture are reset together; otherwise the next turn would start from
        // an angle that is not on show.
        quarterTurns_ = 0;
        canvas_->setImage(original_);
    });
    tools->addWidget(left);
    tools->addWidget(right);
    tools->addStretch(1);
    tools->addWidget(reset);
    column->addLayout(tools);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = textButton(QStringLiteral("Cancel"), QStringLiteral("cancelEdit"), "red", this);
    done_ = textButton(QStringLiteral("Done"), QStringLiteral("doneEdit"), "green", this);
    connect(cancel_, &QPushButton::clicked, this, [this] { ui::closePopup(this); });
    // Encoding happens on the click, so the popup's value is finished bytes; if writing fails it
    // is an empty array.
    connect(done_, &QPushButton::clicked, this, [this] { ui::closePopup(this, QVariant(encode(editedImage()))); });
    actions->addWidget(cancel_);
    actions->addWidget(done_);
    column->addLayout(actions);
}

void ImageEditorDialog::rotateLeft()
{
    turn(-1);
}

void ImageEditorDialog::rotateRight()
{
    turn(1);
}

void ImageEditorDialog::turn(int quarterTurns)
{
    // Adding 4 keeps the sum from going negative: from 0 a left turn gives 3, and from 3 a right
    // turn gives 0.
    quarterTurns_ = (quarterTurns_ + quarterTurns + 4) % 4;
    // Turns the original by the whole angle rather than the shown picture by 90 degrees, so
    // repeated turns do not build on one another.
    canvas_->setImage(original_.transformed(QTransform().rotate(90.0 * quarterTurns_)));
}

void ImageEditorDialog::setCropRect(const QRect& rect)
{
    canvas_->setCrop(rect);
}

QRect ImageEditorDialog::cropRect() const
{
    return canvas_->crop();
}

QImage ImageEditorDialog::editedImage() const
{
    // The crop is in the coordinates of the canvas's turned picture, so it must be cut from that
    // one and not from original_.
    return canvas_->image().copy(canvas_->crop());
}

QByteArray ImageEditorDialog::encode(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(92);
    // JPEG has no transparency: transparent parts turn white, not black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary painter is gone at the end of this statement, so painting has finished before
    // the writer reads the picture.
    QPainter(&flat).drawImage(0, 0, image);
    if (!writer.write(flat))
        return {};
    return bytes;
}

} // namespace account
