/*
 * Shows a ticket's pictures in full and a labelled box in place of its videos. MediaImageScreen
 * lets the viewer fill the page and places the close mark over it by hand, so each resize has to
 * move the mark again. ChewieVideoWidget goes from a waiting page to its box through a zero timer,
 * and only keeps the address it was given. MediaImageScreen and VideoPlayerScreen both leave
 * through closeScreen().
 */
#include "modules/ticket/ticket_media_screens.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/page_parts.h"
#include "ui/style_roles.h"
#include "widgets/media/zoomable_image_view.h"
#include "modules/login/progress_indicator.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Does nothing for a screen that sits in no navigator. pop() is not told which screen to remove,
// so this counts on the calling screen being the one on top.
void closeScreen(QWidget* screen)
{
    if (auto* navigator = ui::Navigator::of(screen))
        navigator->pop();
}

} // namespace

// ---- MediaImageScreen

MediaImageScreen::MediaImageScreen(QString path, QString address, QWidget* parent)
    : QWidget(parent)
    , storedPath(std::move(path))
    , imageAddress(std::move(address))
    , viewer_(new ZoomableImageView(this))
    , close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("MediaImageScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(viewer_);
    close_->setObjectName(QStringLiteral("closeImage"));
    close_->setAccessibleName(tr("Close"));
    close_->setCursor(Qt::PointingHandCursor);
    close_->setFixedSize(44, 44);
    close_->setIconSize(QSize(30, 30));
    close_->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::black));
    ui::setRole(close_, "ticket-media-close");
    // The mark is a sibling of the viewer and overlaps it, so it must be above it in the stacking
    // order to be seen and clicked.
    close_->raise();
    connect(close_, &QToolButton::clicked, this, [this] { closeScreen(this); });
    // Every picture is fetched from its address: a path into a phone's private cache means nothing here.
    viewer_->load(QUrl(imageAddress));
}

void MediaImageScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A copy, so that the alpha set next leaves the shared colour opaque.
    QColor shade = ColorManager::black;
    shade.setAlphaF(0.8);
    p.fillRect(rect(), shade);
}

void MediaImageScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The mark is in no layout, so nothing else moves it. Qt also sends a resize event before a
    // widget is first shown, which gives the mark its first place.
    placeClose();
}

// With the mark 44 pixels wide, a screen of 800 puts it at x = 800 - 30 - 44 = 726, or at 30 in a
// right-to-left layout.
void MediaImageScreen::placeClose()
{
    // 30 pixels from the top and from the end edge.
    const int x = layoutDirection() == Qt::RightToLeft ? 30 : width() - 30 - close_->width();
    close_->move(x, 30);
    close_->raise();
}

// ---- ImageDetailScreen (ticket notes)

tickets::ImageDetailScreen::ImageDetailScreen(QString imageSrc, QWidget* parent)
    : ImageDetailPage(std::move(imageSrc), ColorManager::black, parent)
{
}

// ---- ChewieVideoWidget

ChewieVideoWidget::ChewieVideoWidget(QUrl videoUrl, QWidget* parent)
    : QWidget(parent)
    , videoUrl_(std::move(videoUrl))
    , pages_(new QStackedLayout(this))
    , box_(ui::plainLabel({}, this))
{
    setObjectName(QStringLiteral("ChewieVideoWidget"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* waiting = new QWidget(this);
    auto* centre = new QVBoxLayout(waiting);
    centre->addWidget(new ProgressIndicator(waiting), 0, Qt::AlignCenter);
    // A stacked layout shows the first page added to it, so the ring is visible until
    // _initializePlayer() switches pages.
    pages_->addWidget(waiting);
    box_->setObjectName(QStringLiteral("videoBox"));
    box_->setAlignment(Qt::AlignCenter);
    box_->setFont(styles::dmSansFont(14, 600));
    ui::setRole(box_, "ticket-video-box");
    pages_->addWidget(box_);
    // Starts right after the first frame, as a player does.
    QTimer::singleShot(0, this, [this] { _initializePlayer(); });
}

QSize ChewieVideoWidget::sizeHint() const
{
    const int windowWidth = window() ? window()->width() : 600;
    // A window 1000 wide gives 800 by 480. Below a window width of 150 the box stays at 120 by 72.
    const int width = std::max(120, int(windowWidth * 0.8));
    return {width, int(width * 0.6)};
}

QString ChewieVideoWidget::boxText() const
{
    return isInitialised_ ? box_->text() : QString();
}

// Runs from the constructor's zero timer, after control has returned to the event loop, so the
// creator has had the chance to connect to initialised(). The timer is tied to this widget, so it
// does not fire once the widget is destroyed. The signal goes out last, when the flag, the text
// and the page are all set.
void ChewieVideoWidget::_initializePlayer()
{
    isInitialised_ = true;
    box_->setText(QStringLiteral("Not Supported"));
    box_->setAccessibleName(box_->text());
    pages_->setCurrentWidget(box_);
    updateGeometry();
    emit initialised();
}

void ChewieVideoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // As high as 0.6 times the width it was given.
    const int height = std::max(60, int(width() * 0.6));
    // Setting the height causes another resize event; this check ends the round once the height
    // fits the width. A width of 500 gives 300, and widths below 100 keep the minimum of 60.
    if (height != this->height())
        setFixedHeight(height);
}

void ChewieVideoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the box and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

// ---- VideoPlayerScreen

VideoPlayerScreen::VideoPlayerScreen(QUrl url, QWidget* parent)
    : QWidget(parent)
    , videoUrl(std::move(url))
    , video_(new ChewieVideoWidget(videoUrl, this))
{
    QVBoxLayout* page = ui::plainPage(this, QStringLiteral("VideoPlayerScreen"));
    // A plain bar: a back arrow at the start and the title as it is written.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("videoBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(tr("Back"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(24, 24));
    back->setIcon(ui::materialIcon(ui::MaterialIcon::ArrowBack, ColorManager::mainColorDark));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, [this] { closeScreen(this); });
    row->addWidget(back);
    auto* title = ui::plainLabel(QStringLiteral("Video Player"), bar);
    title->setObjectName(QStringLiteral("videoTitle"));
    title->setFont(styles::dmSansFont(18, 700));
    ui::setRole(title, "ticket-media-title");
    row->addWidget(title);
    row->addStretch(1);
    page->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addStretch(1);
    // The alignment keeps the box at its hinted width instead of stretching it across the page,
    // which would also make it higher through resizeEvent(). The equal stretches around it centre
    // it vertically.
    body->addWidget(video_, 0, Qt::AlignCenter);
    body->addStretch(1);
    page->addLayout(body, 1);
}
