/*
 * Shows a fetched or given picture that can be zoomed by wheel, pinch or double click and dragged.
 * load() runs a coroutine that ends in setImage(), which settles the state, fits the picture and
 * emits stateChanged(). scale_ is the drawn size per image pixel and offset_ the shift of the
 * picture's centre from the view's centre; zooming and dragging change them and then clamp the
 * shift. userZoomed_ decides whether a resize fits the picture anew or keeps the user's scale.
 */
#include "widgets/media/zoomable_image_view.h"

#include "core/detach.h"
#include "core/http.h"
#include "modules/login/progress_indicator.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZoomableImageView::ZoomableImageView(QWidget* parent)
    : QWidget(parent)
    , ring_(new ProgressIndicator(this))
{
    setObjectName(QStringLiteral("zoomableImage"));
    setMinimumSize(80, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAccessibleName(QStringLiteral("Image"));
}

void ZoomableImageView::load(const QUrl& address)
{
    state_ = State::Loading;
    image_ = QImage();
    ring_->show();
    update();
    // The raised number marks this load as the current one. If an earlier load ran as 4 and this
    // one is 5, the earlier reply finds 4 != 5 and is dropped.
    detach(fetch(address, ++generation_));
}

QCoro::Task<> ZoomableImageView::fetch(QUrl address, quint64 generation)
{
    QPointer<ZoomableImageView> self(this);
    QImage picture;
    const QString scheme = address.scheme().toLower();
    // Any other scheme skips the request and reaches setImage() with a null picture, which shows
    // as failed.
    if (address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        const net::HttpResponse reply = co_await net::send(net::HttpRequest("GET", address));
        // The widget may be gone after the wait, so self is tested before generation_, a member,
        // is read.
        if (!self || generation != generation_)
            co_return;
        if (reply.isStatus(200))
            picture = QImage::fromData(reply.body);
    }
    setImage(picture);
}

void ZoomableImageView::setImage(const QImage& image)
{
    // Makes the reply of a fetch still under way stale, so it cannot replace the picture set here.
    ++generation_;
    image_ = image;
    state_ = image_.isNull() ? State::Failed : State::Loaded;
    ring_->hide();
    userZoomed_ = false;
    fit();
    update();
    emit stateChanged();
}

// The largest scale that shows the whole picture: an 800 x 400 picture in a 400 x 300 view gives
// min(0.5, 0.75) = 0.5. Without a picture or a view size it is 1.0, which keeps scale_ usable as a
// divisor.
double ZoomableImageView::containedScale() const
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    return std::min(double(width()) / image_.width(), double(height()) / image_.height());
}

// The smallest scale that leaves no part of the view empty; in the same example max(0.5, 0.75) =
// 0.75.
double ZoomableImageView::coveredScale() const
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    return std::max(double(width()) / image_.width(), double(height()) / image_.height());
}

void ZoomableImageView::setScale(double scale)
{
    // Turned into a factor about the view's centre, so that limits and clamping are those of
    // zoomBy().
    zoomBy(scale / scale_, QPointF(width() / 2.0, height() / 2.0));
}

void ZoomableImageView::zoomBy(double factor, QPointF around)
{
    if (image_.isNull() || !std::isfinite(factor) || factor <= 0)
        return;
    const double next = std::clamp(scale_ * factor, minScale(), maxScale());
    // The point under the cursor stays where it is.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF fromCentre = around - centre - offset_;
    // Uses the scale after clamping, so at a limit the ratio is 1 and nothing shifts. Going from 1
    // to 2 around a point 100 right of the centre gives an offset of 100 - 200 = -100, and the
    // point stays put.
    offset_ += fromCentre - fromCentre * (next / scale_);
    scale_ = next;
    userZoomed_ = true;
    clampOffset();
    update();
}

void ZoomableImageView::fit()
{
    scale_ = containedScale();
    offset_ = {};
    const QSize ring = ring_->size();
    ring_->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
}

void ZoomableImageView::clampOffset()
{
    // A picture larger than the view may move until its edge meets the view's edge; a smaller one stays
    // centred on that axis.
    const double spareX = std::max(0.0, (image_.width() * scale_ - width()) / 2.0);
    const double spareY = std::max(0.0, (image_.height() * scale_ - height()) / 2.0);
    // A picture drawn 600 wide in a view 400 wide may shift by -100 to 100; drawn 300 wide, only 0
    // is left.
    offset_.setX(std::clamp(offset_.x(), -spareX, spareX));
    offset_.setY(std::clamp(offset_.y(), -spareY, spareY));
}

void ZoomableImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!userZoomed_)
        fit();
    else {
        // The user's scale survives the resize but is brought back within the limits, and the
        // shift is clamped to the new size.
        scale_ = std::clamp(scale_, minScale(), maxScale());
        clampOffset();
    }
    const QSize ring = ring_->size();
    ring_->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
}

void ZoomableImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (state_ == State::Failed) {
        const int icon = 48;
        const QRect mark((width() - icon) / 2, height() / 2 - icon, icon, icon);
        p.drawPixmap(mark, ui::materialPixmap(ui::MaterialIcon::Error, ColorManager::material::red, icon, devicePixelRatioF()));
        p.setPen(ColorManager::white);
        p.setFont(styles::dmSansFont(14, 600));
        p.drawText(QRect(0, mark.bottom() + 8, width(), 30), Qt::AlignHCenter | Qt::AlignTop, tr("Could not load the image"));
        return;
    }
    // While loading, only the ring, a child widget, is to be seen.
    if (state_ != State::Loaded)
        return;
    const QSizeF shown = QSizeF(image_.size()) * scale_;
    const QRectF box(QPointF(width() / 2.0 - shown.width() / 2.0, height() / 2.0 - shown.height() / 2.0) + offset_, shown);
    // Gives transparent parts of a picture a white ground.
    p.fillRect(box, ColorManager::white);
    p.drawImage(box, image_);
}

void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120, so one notch zooms by 1.2, two by 1.44 and one backwards by
    // about 0.83; finer devices give fractions.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

bool ZoomableImageView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a change, not a total: 0.05 enlarges by 1.05.
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        offset_ += event->position() - dragFrom_;
        // Moved along each time, so the next event adds only its own distance. What clamping cut
        // off is not remembered, and turning back moves the picture at once.
        dragFrom_ = event->position();
        clampOffset();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    unsetCursor();
    QWidget::mouseReleaseEvent(event);
}

// The scales are compared with a tolerance because scale_ is the result of repeated
// multiplication. The base class is not called, so the second press starts no drag.
void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click steps between the fitted picture and twice its size.
    if (std::abs(scale_ - containedScale()) < 1e-9)
        zoomBy(2.0, event->position());
    else {
        // Clearing the flag lets later resizes fit the picture again.
        userZoomed_ = false;
        fit();
        update();
    }
}
