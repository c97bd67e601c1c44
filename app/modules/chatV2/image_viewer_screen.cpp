/*
 * Shows a message's images full screen, with paging, zooming, a strip of thumbnails and a download
 * button. The screen turns the entries into addresses and hands them to the gallery and the
 * thumbnails, which both draw from the shared ChatImages cache and repaint when it reports an
 * address finished. The gallery owns the page: thumbnail clicks, keys and drags all end in its
 * jumpTo(), whose pageChanged signal updates the title and the framed thumbnail. While a slide or
 * drag is under way the fractional position runs ahead of the page number, which changes only on
 * settling. A download runs as a coroutine that writes the file on a worker thread.
 */
#include "modules/chatV2/image_viewer_screen.h"

#include "core/clock.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_images.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_spinner.h"
#include "shared/local/known_folders.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Writes the bytes to a new file; the error text, empty on success.
QString writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes the open fail if the file exists, so nothing is overwritten, and this early
    // return leaves the existing file alone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    // Writes are buffered, so a full disk may show up only at the flush; both results have to be
    // checked.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before remove(), which resets the file's error state. Removing the file keeps a
        // half-written image from staying behind.
        const QString error = file.errorString();
        file.remove();
        return error;
    }
    return {};
}

} // namespace

// ---- the gallery ----------------------------------------------------------------------------------

struct ImageGallery::Impl {
    // Moves position_ between pages.
    QVariantAnimation slide;
    QVariantAnimation turn; // the loading arc
    int angle = 0;
    QPointF pan; // offset of the zoomed image's centre from the page's centre
    bool pressed = false;
    bool dragging = false;
    QPointF pressPoint;
    QPointF lastPoint;
    // The value of position_ at the press; a drag is measured from here, not from the last move.
    qreal pressPosition = 0;
};

// The page is clamped into the list: with three addresses, page 7 becomes 2. The inner max keeps
// the upper bound at 0 for an empty list, since std::clamp needs a range that isn't reversed.
ImageGallery::ImageGallery(QStringList urls, int page, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Impl>())
    , urls_(std::move(urls))
    , page_(std::clamp(page, 0, std::max(0, int(urls_.size()) - 1)))
    , position_(page_)
{
    setObjectName(QStringLiteral("imageGallery"));
    setFocusPolicy(Qt::StrongFocus);
    // Promises Qt that paintEvent() covers every pixel, which its black fill does, so no
    // background is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->slide.setDuration(300);
    d->slide.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&d->slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        update();
    });
    // Sent only when the slide reaches its end, not when stop() cuts it short. An interrupted
    // slide therefore leaves page_ at the page it started from.
    connect(&d->slide, &QVariantAnimation::finished, this, [this] { jumpTo(int(std::lround(position_))); });
    d->turn.setStartValue(0);
    d->turn.setEndValue(360);
    d->turn.setDuration(1000);
    d->turn.setLoopCount(-1);
    connect(&d->turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        d->angle = value.toInt();
        update();
    });
    // The cache is shared and reports every address it finishes, so others are filtered out here.
    // Failures count as well, since they change what is painted.
    connect(&ChatImages::instance(), &ChatImages::finished, this, [this](const QString& url, bool) {
        if (urls_.contains(url))
            update();
    });
    // All images are requested at once, so neighbouring pages may be ready before the user reaches
    // them.
    for (const QString& url : urls_)
        ChatImages::instance().request(url);
}

ImageGallery::~ImageGallery() = default;

bool ImageGallery::isLoaded(int page) const
{
    return page >= 0 && page < count() && !ChatImages::instance().cached(urls_[page]).isNull();
}

bool ImageGallery::hasFailed(int page) const
{
    return page >= 0 && page < count() && ChatImages::instance().hasFailed(urls_[page]);
}

// Slides from wherever the position is now, so a new target in the middle of a slide causes no
// leap. Targets beyond either end are clamped, which is how callers can pass page_ + 1 on the last
// page.
void ImageGallery::animateTo(int page)
{
    page = std::clamp(page, 0, count() - 1);
    d->slide.stop();
    // qFuzzyCompare works relative to the size of its values and is of no use near 0, so both
    // sides are shifted by 1. When already there, jumpTo() settles the page without an animation.
    if (qFuzzyCompare(position_ + 1, page + 1.0)) {
        jumpTo(page);
        return;
    }
    d->slide.setStartValue(position_);
    d->slide.setEndValue(qreal(page));
    d->slide.start();
}

// Settles the gallery on a page at once and ends any slide. Zoom and pan are reset only if the
// page changed, so settling back on the same page keeps them.
void ImageGallery::jumpTo(int page)
{
    page = std::clamp(page, 0, count() - 1);
    d->slide.stop();
    position_ = page;
    const bool changed = page != page_;
    page_ = page;
    if (changed) {
        zoom_ = 1.0;
        d->pan = {};
    }
    update();
    // Sent last, so that a receiver asking the gallery already sees the new page and zoom.
    if (changed)
        emit pageChanged(page);
}

// Zoom is relative to the size at which the whole image fits: 1.0 is fully visible, whatever its
// pixels. Until the image is in the cache there is nothing to measure and the call changes
// nothing.
void ImageGallery::setZoom(qreal zoom, QPointF anchor)
{
    const QImage image = ChatImages::instance().cached(urls_.value(page_));
    if (image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal contained = std::min(width() / qreal(image.width()), height() / qreal(image.height()));
    const qreal covered = std::max(width() / qreal(image.width()), height() / qreal(image.height()));
    // The limit is three times the zoom that fills the page. In an 800x600 view a 1600x600 image
    // has contained 0.5 and covered 1, so zoom may go up to 6.
    const qreal upper = 3.0 * covered / contained;
    const qreal next = std::clamp(zoom, 1.0, upper);
    // Keep the point under the anchor where it is.
    const QPointF centre(width() / 2.0, height() / 2.0);
    // A null anchor, the point (0, 0), stands for the centre of the page.
    const QPointF fromCentre = anchor.isNull() ? QPointF() : anchor - centre;
    // Needs the old zoom_, so it comes before the assignment. For a point 100 right of the centre,
    // no pan, and zoom going from 1 to 2, the pan becomes 100 - 100 * 2 = -100, and the point
    // stays under the pointer.
    d->pan = fromCentre - (fromCentre - d->pan) * (next / zoom_);
    zoom_ = next;
    // The image never leaves a gap it could cover.
    const QSizeF shown(image.width() * contained * zoom_, image.height() * contained * zoom_);
    // The slack is how far the image sticks out on each side: 1000 wide in a view of 800 gives
    // 100. An image narrower than the view gets 0 and stays centred.
    const qreal slackX = std::max(0.0, (shown.width() - width()) / 2.0);
    const qreal slackY = std::max(0.0, (shown.height() - height()) / 2.0);
    d->pan.setX(std::clamp(d->pan.x(), -slackX, slackX));
    d->pan.setY(std::clamp(d->pan.y(), -slackY, slackY));
    update();
}

void ImageGallery::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorManager::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    bool anyLoading = false;
    // Looks one page beyond the position on both sides; pages that don't touch the view are
    // skipped below.
    for (int i = std::max(0, int(std::floor(position_)) - 1); i <= std::min(count() - 1, int(std::ceil(position_)) + 1); ++i) {
        // At position 1.4 and width 500, page 1 is drawn at -200 and page 2 at 300. In
        // right-to-left layouts the sign flips and the next page lies to the left.
        const qreal shift = (i - position_) * width() * (rtl ? -1 : 1);
        const QRectF page(shift, 0, width(), height());
        if (!page.intersects(QRectF(rect())))
            continue;
        const QImage image = ChatImages::instance().cached(urls_[i]);
        if (!image.isNull()) {
            const qreal contained = std::min(width() / qreal(image.width()), height() / qreal(image.height()));
            // Zoom and pan belong to page_ alone; its neighbours are drawn whole and centred.
            const qreal scale = contained * (i == page_ ? zoom_ : 1.0);
            const QSizeF size(image.width() * scale, image.height() * scale);
            const QPointF centre = page.center() + (i == page_ ? d->pan : QPointF());
            painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), image);
        } else if (ChatImages::instance().hasFailed(urls_[i])) {
            const qreal side = std::min(page.width(), page.height()) * 0.5;
            const QRectF box(page.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            painter.fillRect(box, ColorManager::material::grey850);
            const qreal icon = side * 0.5;
            chatIcon(ChatIcon::BrokenImage, ColorManager::material::grey)
                .paint(&painter, QRectF(box.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)).toRect());
        } else {
            anyLoading = true;
            ChatSpinner::paintArc(painter, QRectF(page.center() - QPointF(18, 18), QSizeF(36, 36)), ColorManager::white, d->angle);
        }
    }
    // Painting decides whether the arc turns, because only here is it known which visible pages
    // are still loading. Each turn step asks for a repaint, so the animation ends with the first
    // paint that finds nothing loading.
    if (anyLoading && d->turn.state() != QAbstractAnimation::Running)
        d->turn.start();
    else if (!anyLoading && d->turn.state() == QAbstractAnimation::Running)
        d->turn.stop();
}

void ImageGallery::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120 units and zooms by 1.25. Smaller deltas from fine-grained devices
    // give fractions: 60 is half a step, a factor of about 1.12.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        setZoom(zoom_ * std::pow(1.25, steps), event->position());
    event->accept();
}

void ImageGallery::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    // Catches a running slide where it is. The position may then lie between two pages until the
    // release settles it.
    d->slide.stop();
    d->pressed = true;
    d->dragging = false;
    d->pressPoint = d->lastPoint = event->position();
    d->pressPosition = position_;
}

void ImageGallery::mouseMoveEvent(QMouseEvent* event)
{
    if (!d->pressed)
        return;
    const QPointF delta = event->position() - d->lastPoint;
    d->lastPoint = event->position();
    // A zoomed image is panned, and an unzoomed one drags the page. The small tolerance keeps
    // rounding in the zoom from counting as zoomed.
    if (zoom_ > 1.0 + 1e-6) {
        d->pan += delta;
        setZoom(zoom_); // clamps the pan
        return;
    }
    const qreal moved = event->position().x() - d->pressPoint.x();
    // Movement under 8 pixels still counts as a click. Once a drag has begun it stays one, even if
    // the pointer returns to where it started.
    if (!d->dragging && std::abs(moved) < 8)
        return;
    d->dragging = true;
    // Left to right, pulling 250 pixels to the left in a view of 500 gives -1 * -250 / 500, half a
    // page forward.
    const qreal direction = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    // Past the first and last page the drag only gives a little: a bouncing edge.
    qreal next = d->pressPosition + direction * moved / std::max(1, width());
    // A third of the overshoot is kept: -0.3 becomes -0.1, and with three pages 2.6 becomes 2.2.
    if (next < 0)
        next /= 3;
    else if (next > count() - 1)
        next = count() - 1 + (next - (count() - 1)) / 3;
    position_ = next;
    update();
}

void ImageGallery::mouseReleaseEvent(QMouseEvent*)
{
    if (!d->pressed)
        return;
    d->pressed = false;
    if (!d->dragging) {
        // A press without a drag may have stopped a slide halfway. It then goes back to page_,
        // which is still the page the slide had left.
        if (!qFuzzyCompare(position_ + 1, page_ + 1.0))
            animateTo(page_);
        return;
    }
    d->dragging = false;
    // A fifth of a page is enough to turn it: from page 1, position 1.3 goes on to 2 and 1.15
    // falls back to 1. One drag turns at most one page, and animateTo() clamps at the ends.
    const qreal moved = position_ - page_;
    int target = page_;
    if (moved > 0.2)
        target = page_ + 1;
    else if (moved < -0.2)
        target = page_ - 1;
    animateTo(target);
}

// Switches between the whole image and a closer view at the pointer. Qt sends this event in place
// of the second press, so pressed stays false and the release that follows is ignored.
void ImageGallery::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QImage image = ChatImages::instance().cached(urls_.value(page_));
    if (image.isNull())
        return;
    if (zoom_ > 1.0 + 1e-6) {
        setZoom(1.0);
        return;
    }
    const qreal contained = std::min(width() / qreal(image.width()), height() / qreal(image.height()));
    const qreal covered = std::max(width() / qreal(image.width()), height() / qreal(image.height()));
    // At least 2, or more if that is what it takes to fill the view: a 1600x400 image in 800x600
    // has 0.5 and 1.5, so it goes to 3. The limit in setZoom() is never below 3 times, so 2 always
    // fits.
    setZoom(std::max(2.0, covered / contained), event->position());
}

// The arrow keys follow the direction on screen and swap in right-to-left layouts, while Page Up
// and Page Down follow the order of the images. Steps count from page_, so a key repeated during a
// slide aims at the same page until the slide ends.
void ImageGallery::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Right:
        animateTo(page_ + (rtl ? -1 : 1));
        break;
    case Qt::Key_Left:
        animateTo(page_ + (rtl ? 1 : -1));
        break;
    case Qt::Key_PageDown:
        animateTo(page_ + 1);
        break;
    case Qt::Key_PageUp:
        animateTo(page_ - 1);
        break;
    case Qt::Key_Plus:
        setZoom(zoom_ * 1.25, QPointF(width() / 2.0, height() / 2.0));
        break;
    case Qt::Key_Minus:
        setZoom(zoom_ / 1.25, QPointF(width() / 2.0, height() / 2.0));
        break;
    default:
        // Passing other keys on leaves them unaccepted, so a parent widget can still act on them.
        QWidget::keyPressEvent(event);
    }
}

void ImageGallery::resizeEvent(QResizeEvent*)
{
    // The same zoom is applied again because the limits for zoom and pan depend on the size of the
    // view.
    setZoom(zoom_);
}

// ---- thumbnails -----------------------------------------------------------------------------------

ImageThumbnail::ImageThumbnail(QString url, int index, QWidget* parent)
    : QWidget(parent)
    , url_(std::move(url))
    , index_(index)
{
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Image %1").arg(index + 1));
    // The parameter hides the constructor's own url, which has been moved from; url_ holds the
    // address.
    connect(&ChatImages::instance(), &ChatImages::finished, this, [this](const QString& url, bool) {
        if (url == url_)
            update();
    });
    ChatImages::instance().request(url_);
}

void ImageThumbnail::setFramed(bool framed)
{
    framed_ = framed;
    update();
}

void ImageThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The margin of 2 leaves room for the frame, whose 2 pixel pen reaches 1 pixel beyond the
    // square.
    const QRectF square = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath clip;
    clip.addRoundedRect(square, 6, 6);
    const QImage image = ChatImages::instance().cached(url_);
    if (!image.isNull()) {
        // Cropped to fill the square.
        const qreal scale = std::max(square.width() / image.width(), square.height() / image.height());
        // The larger ratio fills the square and the rest is cut off: 104x208 in a square of 52 is
        // scaled by 0.5 to 52x104, losing 26 at top and bottom.
        const QSizeF size(image.width() * scale, image.height() * scale);
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(QRectF(square.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
        // Drops the clip, which would otherwise cut off the outer half of the frame drawn below.
        painter.restore();
    } else {
        painter.fillPath(clip, ColorManager::material::grey850);
        // Plain grey means still loading; the broken image icon appears only after a failure.
        if (ChatImages::instance().hasFailed(url_))
            chatIcon(ChatIcon::BrokenImage, ColorManager::material::grey).paint(&painter, square.toRect().adjusted(14, 14, -14, -14));
    }
    if (framed_) {
        painter.setPen(QPen(ColorManager::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square, 6, 6);
    }
}

void ImageThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the thumbnail cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(index_);
}

// ---- the screen -----------------------------------------------------------------------------------

ImageViewerScreen::ImageViewerScreen(boost::json::array imagePaths_, int openIndex_, QString storageBase_, QWidget* parent)
    : QWidget(parent)
    , imagePaths(std::move(imagePaths_))
    , openIndex(openIndex_)
    , storageBase(std::move(storageBase_))
    , _currentIndex(openIndex_)
{
    setObjectName(QStringLiteral("ImageViewerScreen"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "chat-image-viewer");

    QStringList urls;
    for (const auto& entry : imagePaths)
        urls << _getImageUrl(entry);

    // The gallery takes the whole screen; the bars lie over it.
    gallery_ = new ImageGallery(urls, openIndex, this);
    // The gallery may have clamped the opening index, so its page is read back before the title
    // and the thumbnail frames are made from it.
    _currentIndex = gallery_->page();
    connect(gallery_, &ImageGallery::pageChanged, this, &ImageViewerScreen::onPageChanged);

    topBar_ = new QWidget(this);
    topBar_->setObjectName(QStringLiteral("imageViewerBar"));
    topBar_->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(topBar_, "chat-image-bar");
    auto* row = new QHBoxLayout(topBar_);
    row->setContentsMargins(4, 4, 4, 4);
    auto* back = chat::backButton(this, topBar_, QStringLiteral("imageViewerBack"));
    title_ = ui::plainLabel(titleText(), topBar_);
    title_->setObjectName(QStringLiteral("imageViewerTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(styles::dmSansFont(18, 500));
    ui::setRole(title_, "chat-bar-title");
    download_ = new QToolButton(topBar_);
    download_->setObjectName(QStringLiteral("imageViewerDownload"));
    download_->setAccessibleName(QStringLiteral("Download"));
    download_->setIcon(chatIcon(ChatIcon::Download, ColorManager::white));
    download_->setIconSize(QSize(24, 24));
    download_->setFixedSize(48, 48);
    download_->setAutoRaise(true);
    download_->setCursor(Qt::PointingHandCursor);
    downloadSpinner_ = new ChatSpinner(ColorManager::white, 20, topBar_);
    downloadSpinner_->setObjectName(QStringLiteral("imageViewerDownloading"));
    downloadSpinner_->hide();
    // The button and its spinner share a box of fixed size, so the title doesn't shift when one
    // replaces the other.
    auto* spinnerBox = new QWidget(topBar_);
    spinnerBox->setFixedSize(48, 48);
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(download_, 0, Qt::AlignCenter);
    spinnerLayout->addWidget(downloadSpinner_, 0, Qt::AlignCenter);
    row->addWidget(back);
    row->addWidget(title_, 1);
    row->addWidget(spinnerBox);
    connect(download_, &QToolButton::clicked, this, [this] { _downloadImage(); });

    // With a single image there is no strip: strip_ and stripScroll_ aren't created and
    // thumbnails_ stays empty, which resizeEvent() and onPageChanged() allow for.
    if (urls.size() > 1) {
        strip_ = new QWidget(this);
        strip_->setObjectName(QStringLiteral("imageViewerStrip"));
        strip_->setAttribute(Qt::WA_StyledBackground);
        ui::setRole(strip_, "chat-image-bar");
        auto* stripLayout = new QHBoxLayout(strip_);
        stripLayout->setContentsMargins(8, 8, 8, 8);
        stripScroll_ = new QScrollArea(strip_);
        stripScroll_->setFrameShape(QFrame::NoFrame);
        stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        stripScroll_->setWidgetResizable(true);
        ui::setRole(stripScroll_, "chat-clear-scroll");
        auto* content = new QWidget(stripScroll_);
        auto* thumbs = new QHBoxLayout(content);
        thumbs->setContentsMargins(0, 0, 0, 0);
        thumbs->setSpacing(8);
        for (int i = 0; i < urls.size(); ++i) {
            auto* thumb = new ImageThumbnail(urls[i], i, content);
            thumb->setFramed(i == _currentIndex);
            connect(thumb, &ImageThumbnail::clicked, this, [this](int index) { goToPage(index); });
            thumbs->addWidget(thumb);
            thumbnails_ << thumb;
        }
        thumbs->addStretch(1);
        stripScroll_->setWidget(content);
        stripScroll_->setFixedHeight(64);
        stripLayout->addWidget(stripScroll_);
    }
    // Gives the gallery the keyboard, so its keys work without a click first.
    gallery_->setFocus();
}

ImageViewerScreen::~ImageViewerScreen() = default;

// Places the children by hand because the bars overlap the gallery, and raises them so that they
// stay on top of it.
void ImageViewerScreen::resizeEvent(QResizeEvent*)
{
    gallery_->setGeometry(rect());
    const int barHeight = topBar_->sizeHint().height();
    topBar_->setGeometry(0, 0, width(), barHeight);
    topBar_->raise();
    if (strip_) {
        const int stripHeight = strip_->sizeHint().height();
        strip_->setGeometry(0, height() - stripHeight, width(), stripHeight);
        strip_->raise();
    }
}

// An entry is either the address itself or an object holding it under "imageUrl"; if that is
// missing or null, the text of the whole entry is used. Anything not starting with "http" is taken
// as a stored path, and storageBase is put directly before it, without adding a slash.
QString ImageViewerScreen::_getImageUrl(const boost::json::value& entry) const
{
    QString address;
    if (entry.is_string()) {
        address = json::textOf(entry);
    } else if (const auto* map = entry.if_object()) {
        const auto* url = map->if_contains("imageUrl");
        address = url && !url->is_null() ? json::textOf(*url) : json::textOf(entry);
    } else {
        address = json::textOf(entry);
    }
    if (!address.startsWith(QLatin1String("http")))
        address.prepend(storageBase);
    return address;
}

QString ImageViewerScreen::titleText() const
{
    return QStringLiteral("%1 of %2").arg(_currentIndex + 1).arg(imagePaths.size());
}

// Only asks the gallery to move. The title and the thumbnails follow through onPageChanged(), so
// both ways of moving end in the same update.
void ImageViewerScreen::goToPage(int index, bool animate)
{
    if (animate)
        gallery_->animateTo(index);
    else
        gallery_->jumpTo(index);
}

void ImageViewerScreen::onPageChanged(int index)
{
    // Must be set before titleText(), which reads it; index 0 of three images reads "1 of 3".
    _currentIndex = index;
    title_->setText(titleText());
    // value() gives null for an index outside the list, so without thumbnails the lookup does no
    // harm here or in the scroll step below.
    for (auto* thumb : std::as_const(thumbnails_))
        thumb->setFramed(thumb == thumbnails_.value(index));
    if (stripScroll_ && thumbnails_.value(index))
        stripScroll_->ensureWidgetVisible(thumbnails_[index], 8, 0);
    emit currentIndexChanged(index);
}

void ImageViewerScreen::setDownloading(bool downloading)
{
    _isDownloading = downloading;
    download_->setVisible(!downloading);
    downloadSpinner_->setVisible(downloading);
}

QCoro::Task<> ImageViewerScreen::_downloadImage()
{
    // One download at a time: the flag holds until setDownloading(false) at the end.
    if (_isDownloading)
        co_return;
    setDownloading(true);
    QPointer<ImageViewerScreen> self(this);
    // The address is fixed before the first wait, so turning the page during the download doesn't
    // change which image is saved.
    const QString address = _getImageUrl(imagePaths.at(std::size_t(_currentIndex)));
    const QString folder = folders::documents();
    auto request = net::send(net::HttpRequest("GET", QUrl(address)));
    const net::HttpResponse response = co_await request;
    // After each wait the screen may be gone, and no member may be touched then.
    if (!self)
        co_return;
    if (response.isStatus(200)) {
        // The time in milliseconds gives each download its own name; should it exist already,
        // writeNewFile() reports an error and leaves the old file untouched.
        const QString path = QDir(folder).filePath(QStringLiteral("image_%1.jpg").arg(Clock::nowUtc().toMSecsSinceEpoch()));
        // Stands as the error if there is no folder to write to; otherwise the result of the write
        // replaces it.
        QString error = QStringLiteral("no documents folder");
        if (!folder.isEmpty()) {
            // The write runs on a pool thread to keep the window responsive. It works on its own
            // path and bytes and touches no widget.
            QFuture<QString> writing = QtConcurrent::run(writeNewFile, path, response.body);
            error = co_await writing;
            if (!self)
                co_return;
        }
        if (error.isEmpty()) {
            _showSuccessSnackBar(path);
        } else {
            qCWarning(lcUi).noquote() << "Image download:" << error;
            _showErrorSnackBar(QStringLiteral("Download error"));
        }
    } else if (response.hasStatus()) {
        // The server answered, but not with 200. The branch below is for requests that got no
        // status at all, and there the reason is logged.
        _showErrorSnackBar(QStringLiteral("Download failed"));
    } else {
        qCWarning(lcUi).noquote() << "Image download:" << response.errorText;
        _showErrorSnackBar(QStringLiteral("Download error"));
    }
    // Reached after success and after each kind of failure as long as the screen exists, so the
    // button comes back in every case.
    setDownloading(false);
    emit downloadFinished();
}

void ImageViewerScreen::_showErrorSnackBar(const QString& text)
{
    // A download can finish while the screen is hidden, and then no message is shown; the success
    // message follows the same rule.
    if (!isVisible())
        return;
    ui::showSnackBar(this,
                     ui::SnackBar{.text = text,
                                  .icon = ui::materialIcon(ui::MaterialIcon::Error, ColorManager::material::red),
                                  .background = ColorManager::material::grey850,
                                  .floating = true,
                                  .rounded = true});
}

void ImageViewerScreen::_showSuccessSnackBar(const QString& savedPath)
{
    if (!isVisible())
        return;
    ui::showSnackBar(this,
                     ui::SnackBar{.text = QStringLiteral("Image saved\n") + savedPath,
                                  .icon = ui::materialIcon(ui::MaterialIcon::CheckCircle, ColorManager::material::green),
                                  .background = ColorManager::material::grey850,
                                  .duration = 4s,
                                  .floating = true,
                                  .rounded = true});
}
