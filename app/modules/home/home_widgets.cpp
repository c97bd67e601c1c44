/*
 * Supplies the custom-painted and hand-placed widgets of the home screens, and the pictures they
 * show. Pictures come from a process-wide cache or a network request, and a picture box takes an
 * answer only if it still wants that address. The layer stack, the carousel and the bottom bar
 * item use no Qt layout: each has a place() that computes child geometry from the current width,
 * the layout direction and, where something moves, an animated value. Any change to those inputs
 * therefore has to end in place(), or the children stay where they were.
 */
#include "modules/home/home_widgets.h"

#include "core/http.h"
#include "core/server_text.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"

#include <QCache>
#include <QEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>

// The home screens' assets live in a static library; their registration is pulled in by hand.
static void registerHomeAssets()
{
    // The static local makes the lambda run once, on the first call. The function stands outside
    // the namespace because Q_INIT_RESOURCE can't be used inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(home);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace home {

// ---- pictures ---------------------------------------------------------------------------------

namespace {

QCache<QString, QImage>& pictureCache()
{
    // Costs are kilobytes: at most 32 MB of decoded pictures.
    static QCache<QString, QImage> cache(32 * 1024);
    return cache;
}

} // namespace

// Gives the decoded picture, or none for an address without a scheme, a status other than 200 or a
// body that doesn't decode. Failures aren't cached, so the next call for that address sends a new
// request. The URL is taken by value because the coroutine still needs it after it suspends.
QCoro::Task<std::optional<QImage>> fetchPicture(QUrl url)
{
    const QString key = url.toString();
    // The cache owns the object and may drop it on a later insert, so a copy is returned and the
    // pointer isn't kept across a suspension. Copying a QImage shares its pixels.
    if (const QImage* cached = pictureCache().object(key))
        co_return *cached;
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::nullopt;
    const net::HttpResponse response = co_await net::send(net::HttpRequest("GET", url));
    if (!response.isStatus(200))
        co_return std::nullopt;
    QImage image = QImage::fromData(response.body);
    if (image.isNull())
        co_return std::nullopt;
    // The cache takes ownership of the new object and deletes it at once if its cost exceeds the
    // whole limit, hence the separate copy. An 80000-byte picture costs 78; one under 1024 bytes
    // would round to 0 and is counted as 1.
    pictureCache().insert(key, new QImage(image), int(qMax<qsizetype>(1, image.sizeInBytes() / 1024)));
    co_return image;
}

// Registers the assets first, since the file can't be found before that. A file that doesn't load
// gives a null image.
QImage assetPicture(const QString& assetPath)
{
    registerHomeAssets();
    return QImage(assets::filePath(assetPath));
}

QPixmap assetIcon(const QString& assetPath, const QColor& tint, int size)
{
    registerHomeAssets();
    return assets::tinted(assetPath, tint, QSize(size, size));
}

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    // The rounded corners and a box without a picture leave pixels unpainted, so Qt has to draw
    // the background beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureBox::setImage(QImage image)
{
    image_ = std::move(image);
    update();
}

// Shows the picture of an address and calls `failed` if it can't be had. The same address is
// skipped when its picture is already there, or when no handler is given; with a handler and no
// picture it's loaded again, so that this handler gets its answer.
void PictureBox::setUrl(const QUrl& url, std::function<void()> failed)
{
    if (url == url_ && (hasImage() || !failed))
        return;
    url_ = url;
    // Cleared before loading, so the previous address's picture isn't shown while the new one is
    // on its way.
    image_ = {};
    update();
    load(url, std::move(failed));
}

QCoro::Task<> PictureBox::load(QUrl url, std::function<void()> failed)
{
    QPointer<PictureBox> self(this);
    const auto image = co_await fetchPicture(url);
    // The box may have been deleted or given another address during the wait. The pointer must be
    // tested first, because url_ is a member of the box. If A was replaced by B, A's late answer
    // is dropped, and its failure handler isn't called either.
    if (!self || url != url_)
        co_return;
    if (image)
        setImage(*image);
    else if (failed)
        failed();
}

void PictureBox::setRadius(qreal radius)
{
    radius_ = radius;
    update();
}

void PictureBox::setCircle(bool circle)
{
    circle_ = circle;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (circle_)
        clip.addEllipse(rect());
    else
        clip.addRoundedRect(rect(), radius_, radius_);
    painter.setClipPath(clip);
    // Cover: scale to fill the box, cropping the overflow around the centre.
    QSizeF scaled = image_.size();
    // A 100x100 picture in a 200x100 box is scaled to 200x200 and placed at y = (100 - 200) / 2 =
    // -50, so 50 pixels are cut off at the top and at the bottom.
    scaled.scale(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, image_);
}

// ---- elided text ------------------------------------------------------------------------------

ElidedText::ElidedText(QString text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , maxLines_(maxLines)
    , color_(ColorManager::black)
{
    setAccessibleName(servertext::cut(text_, servertext::wordsLimit));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(servertext::cut(text_, servertext::wordsLimit));
    updateGeometry();
    update();
}

void ElidedText::setColor(const QColor& color)
{
    color_ = color;
    update();
}

// The single source of line breaks: both the height calculation and the painting use it, so the
// space reserved matches what is drawn.
QStringList ElidedText::lines(int width) const
{
    if (text_.isEmpty() || width <= 0)
        return {};
    return ui::fitLines(text_, font(), width, maxLines_);
}

QSize ElidedText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Wider than a few thousand pixels is never shown: only as much of the text is measured.
    const int natural = metrics.horizontalAdvance(servertext::head(text_, 2000).toString()) + 2;
    // The maximum width limits the hint before the height is derived from it. A text 820 pixels
    // long with a maximum of 300 asks for 300 pixels and the height of its lines at that width.
    const int width = qMin(natural, maximumWidth());
    return {width, heightForWidth(width)};
}

QSize ElidedText::minimumSizeHint() const
{
    // No minimum width, so a layout may squeeze the text and leave it to be fitted again.
    return {0, QFontMetrics(font()).height()};
}

int ElidedText::heightForWidth(int width) const
{
    // An empty text or a zero width has no lines but still takes the height of one, so the row
    // doesn't collapse.
    const int count = qMax<qsizetype>(1, lines(width).size());
    return count * QFontMetrics(font()).lineSpacing();
}

void ElidedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    int y = 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignVCenter | Qt::AlignHCenter, line);
        y += metrics.lineSpacing();
    }
}

// ---- layers -----------------------------------------------------------------------------------

StackBox::StackBox(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Adds a layer above the earlier ones and makes this box its parent, so it's deleted with the box.
// setParent() hides a widget, which is why show() follows it.
void StackBox::addLayer(QWidget* layer, Placement placement, QPoint offset)
{
    layer->setParent(this);
    layers_.append({layer, placement, offset});
    layer->show();
    updateGeometry();
    place();
}

// Computes a layer's rectangle for a given width without moving anything, so that heightForWidth()
// can ask about widths the box doesn't have. The preferred size is kept within the widget's own
// limits, and the width also within the box.
QRect StackBox::layerRect(const Layer& layer, int width) const
{
    QWidget* w = layer.widget;
    const QSize hint = w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    const int layerWidth = layer.placement == Placement::FillWidth ? width : qMin(hint.width(), width);
    const int layerHeight = w->hasHeightForWidth() ? w->heightForWidth(layerWidth) : hint.height();
    QRect rect(layer.offset, QSize(layerWidth, qMax(0, layerHeight)));
    if (layer.placement == Placement::TopRight) {
        // TopRight counts its offset from the physical right edge in both layout directions. In a
        // box 300 wide, a layer 40 wide with offset 10 starts at 300 - 40 - 10 = 250.
        rect.moveLeft(width - layerWidth - layer.offset.x());
        return rect;
    }
    // Other placements are mirrored in a right-to-left layout: offset 10 and width 40 in a box of
    // 300 move from x = 10 to x = 250. Only x is flipped, so the height of the bounding rectangle
    // just has to be ample.
    return QStyle::visualRect(layoutDirection(), QRect(0, 0, width, 1 << 20), rect);
}

QSize StackBox::sizeHint() const
{
    int width = 0;
    for (const Layer& layer : layers_)
        if (layer.widget)
            width = qMax(width, layer.widget->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize StackBox::minimumSizeHint() const
{
    return {0, 0};
}

// The lowest edge among the layers not explicitly hidden. isHidden() is used because isVisible()
// would be false for all of them until the box itself is on screen. QRect::bottom() is top +
// height - 1, hence the + 1.
int StackBox::heightForWidth(int width) const
{
    int height = 0;
    for (const Layer& layer : layers_)
        if (layer.widget && !layer.widget->isHidden())
            height = qMax(height, layerRect(layer, width).bottom() + 1);
    return height;
}

void StackBox::place()
{
    for (const Layer& layer : layers_)
        if (layer.widget)
            layer.widget->setGeometry(layerRect(layer, width()));
}

void StackBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool StackBox::event(QEvent* event)
{
    // Without a layout, a child's changed size hint arrives here as a LayoutRequest. Parents are
    // told first, then the layers are placed again.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

// ---- carousel ---------------------------------------------------------------------------------

PageCarousel::PageCarousel(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(int(options_.animationDuration.count()));
    slide_->setEasingCurve(options_.curve);
    // position_ is the fractional page now at the centre, while current_ is the page the slide is
    // heading for.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        place();
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        // A slide may end outside the page range. With 3 pages, going on from page 2 ends at 3,
        // which is brought back to 0; place() draws both alike, so nothing jumps.
        position_ = current_;
        place();
    });
    if (options_.autoPlay) {
        autoPlay_ = new QTimer(this);
        autoPlay_->setInterval(options_.autoPlayInterval);
        connect(autoPlay_, &QTimer::timeout, this, &PageCarousel::nextPage);
    }
}

// Takes ownership of the pages and deletes the previous ones, so none of those may be in the new
// list. It goes back to the first page without emitting pageChanged, and runs the timer only for
// two or more pages.
void PageCarousel::setPages(const QList<QWidget*>& pages)
{
    qDeleteAll(pages_);
    pages_ = pages;
    for (QWidget* page : pages_) {
        page->setParent(this);
        page->show();
    }
    current_ = 0;
    position_ = 0;
    slide_->stop();
    if (autoPlay_) {
        if (pages_.size() > 1)
            autoPlay_->start();
        else
            autoPlay_->stop();
    }
    place();
}

void PageCarousel::nextPage()
{
    moveBy(1);
}

void PageCarousel::previousPage()
{
    moveBy(-1);
}

void PageCarousel::animateToPage(int index)
{
    if (pages_.isEmpty())
        return;
    moveBy(index - current_);
}

void PageCarousel::moveBy(int steps)
{
    const int n = int(pages_.size());
    if (n == 0 || steps == 0)
        return;
    const qreal target = qreal(current_ + steps);
    // The double modulo keeps the index in range for negative steps too: with 3 pages, one step
    // back from 0 gives (-1 % 3 + 3) % 3 = 2. The target stays unwrapped at -1, so the slide goes
    // one page back and not two forward.
    current_ = ((current_ + steps) % n + n) % n;
    slide_->stop();
    // Continue from where the running slide stands, along the wrapped-around way.
    slide_->setStartValue(position_);
    slide_->setEndValue(target);
    slide_->start();
    if (autoPlay_ && autoPlay_->isActive())
        autoPlay_->start(); // a manual move restarts the wait
    // Emitted as the slide starts, so listeners learn the new page before it reaches the centre.
    emit pageChanged(current_);
}

void PageCarousel::place()
{
    const int n = int(pages_.size());
    if (n == 0)
        return;
    const qreal pageWidth = width() * options_.viewportFraction;
    const qreal direction = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    for (int i = 0; i < n; ++i) {
        // The page's distance from the centre, wrapped to the nearer side.
        qreal offset = std::fmod(i - position_, qreal(n));
        if (offset > n / 2.0)
            offset -= n;
        if (offset < -n / 2.0)
            offset += n;
        const qreal distance = qMin<qreal>(1, qAbs(offset));
        const qreal scale = options_.enlargeCenterPage ? 1 - options_.enlargeFactor * distance : 1;
        const qreal h = options_.height * scale;
        // With a width of 400 and a fraction of 0.8, pages are 320 wide. The centre page starts at
        // 200 - 160 = 40 and the next one at 360, so 40 pixels of each neighbour show.
        const qreal x = width() / 2.0 + direction * offset * pageWidth - pageWidth / 2;
        QWidget* page = pages_[i];
        page->setGeometry(QRectF(x, (options_.height - h) / 2, pageWidth, h).toRect());
        // Pages further than one and a half places away are hidden, which also keeps a page out of
        // sight while its offset wraps from one side to the other in a long list.
        page->setVisible(qAbs(offset) < 1.5);
    }
    // The centre page on top.
    if (QWidget* centre = pages_.value(current_))
        centre->raise();
}

QSize PageCarousel::sizeHint() const
{
    return {400, options_.height};
}

QSize PageCarousel::minimumSizeHint() const
{
    return {0, options_.height};
}

void PageCarousel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PageCarousel::mousePressEvent(QMouseEvent* event)
{
    pressAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void PageCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    const int dx = event->position().toPoint().x() - pressAt_.x();
    // Moves of up to 30 pixels don't count as a swipe. A drag to the right goes back a page in a
    // left-to-right layout and forward in a right-to-left one.
    if (qAbs(dx) > 30) {
        const bool towardsStart = (dx > 0) == (layoutDirection() == Qt::LeftToRight);
        moveBy(towardsStart ? -1 : 1);
    }
    QWidget::mouseReleaseEvent(event);
}

void PageCarousel::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right)
        moveBy(rtl ? -1 : 1);
    else if (event->key() == Qt::Key_Left)
        moveBy(rtl ? 1 : -1);
    else
        QWidget::keyPressEvent(event);
}

void PageCarousel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

// ---- bottom bar item --------------------------------------------------------------------------

namespace {

class CountBadge : public QLabel {
public:
    explicit CountBadge(QWidget* parent)
        : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setFont(styles::dmSansFont(10, 700));
        ui::setRole(this, "home-count-badge");
        // Clicks on the badge go through to the bar item beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

} // namespace

NavBarItem::NavBarItem(QWidget* icon, const QString& tooltip, int index, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(icon)
    , index_(index)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    icon_->setParent(this);
    // The icon must not take the clicks, since the button around it is what reacts to them.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(300);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        emphasis_ = value.toReal();
        place();
        update();
    });
    place();
}

void NavBarItem::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    animation_->stop();
    // Starts from the emphasis reached so far, so a change in mid-animation turns round smoothly:
    // deselected at 0.4, it runs from 0.4 to 0.
    animation_->setStartValue(emphasis_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

// Shows the count over the icon. None and 0 both delete the badge, and the pointer is cleared
// because place() tests it.
void NavBarItem::setBadge(std::optional<std::int64_t> count)
{
    badgeText_ = count && *count != 0 ? QString::number(*count) : QString();
    if (badgeText_.isEmpty()) {
        delete badge_;
        badge_ = nullptr;
        return;
    }
    if (!badge_)
        badge_ = new CountBadge(this);
    static_cast<QLabel*>(badge_)->setText(badgeText_);
    badge_->adjustSize();
    // Set after adjustSize(), so a single narrow digit is still widened to 16 pixels.
    badge_->setMinimumWidth(16);
    badge_->show();
    place();
}

QString NavBarItem::badgeText() const
{
    return badgeText_;
}

QSize NavBarItem::sizeHint() const
{
    return {64, 56};
}

void NavBarItem::place()
{
    // Icons grow to 1.2 times their size when selected.
    const QSize base = icon_->sizeHint().isValid() ? icon_->sizeHint() : QSize(26, 26);
    // Scaled from the size hint and not from the current geometry, so repeated calls don't add up.
    // A 26-pixel icon at full emphasis becomes 31.2, rounded to 31, while its opacity goes from
    // 0.7 to 1.
    const qreal scale = 1 + 0.2 * emphasis_;
    const QSize size = (QSizeF(base) * scale).toSize();
    const QRect iconRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    icon_->setGeometry(iconRect);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(icon_->graphicsEffect()))
        effect->setOpacity(0.7 + 0.3 * emphasis_);
    else {
        // Created on the first call and owned by the icon; later calls find it again and only
        // change its opacity.
        auto* opacity = new QGraphicsOpacityEffect(icon_);
        opacity->setOpacity(0.7 + 0.3 * emphasis_);
        icon_->setGraphicsEffect(opacity);
    }
    if (badge_) {
        // Over the icon's top end corner, reaching past it.
        const QPoint corner = layoutDirection() == Qt::RightToLeft ? iconRect.topLeft() : iconRect.topRight();
        // Centred on the corner, but not above the item's top edge, where it would be clipped.
        badge_->move(corner.x() - badge_->width() / 2, qMax(0, corner.y() - badge_->height() / 2));
        badge_->raise();
    }
}

void NavBarItem::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    place();
}

void NavBarItem::paintEvent(QPaintEvent*)
{
    // An unselected item without focus paints no background. With focus alone, the shadow and the
    // fill have zero alpha and only the ring shows.
    if (emphasis_ <= 0 && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(8, 4, -8, -4);
    // The raised look: a soft shadow under a faint rounded background.
    QColor shadow(0, 0, 0, int(40 * emphasis_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(box.translated(0, 2), 14, 14);
    QColor faint = ColorManager::white;
    faint.setAlphaF(0.15 * emphasis_);
    painter.setBrush(faint);
    painter.drawRoundedRect(box, 14, 14);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ColorManager::primaryBTNColorYellow, 1.5));
        painter.drawRoundedRect(box, 14, 14);
    }
}

} // namespace home
