/*
 * Paints a person's picture cropped to a circle, or initials on a coloured disc, and scales the
 * whole drawing while the mouse button is down. The constructor looks in QPixmapCache and starts a
 * download only when the picture is not there; loadPicture() stores its result in that cache for
 * later avatars with the same address. paintEvent() chooses between picture, grey disc and
 * initials from imagePath_, picture_ and loadFinished_, and draws at scale_, which the animation
 * updates.
 */
#include "widgets/avatars/animated_avatar.h"

#include "core/http.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>

namespace {

constexpr int diameter = 45;
constexpr int sideRoom = 4; // room for the pressed scale and the shadow
// The circle grows to 45 * 1.1 = 49.5, which still fits the 53 pixels of the widget.
constexpr qreal pressedScale = 1.1;
// The toolkit's pink, behind the initials.
constexpr QColor initialsBackground = ColorManager::argb(0xFFE91E63);

QString pictureCacheKey(const QUrl& url)
{
    return QStringLiteral("avatar|") + url.toString();
}

// The first character of a text, upper-cased; a pair of surrogates counts as one character.
QString firstCharacterUpper(const QString& text)
{
    const int length = text.size() > 1 && text.at(0).isHighSurrogate() ? 2 : 1;
    return text.left(length).toUpper();
}

} // namespace

AnimatedAvatar::AnimatedAvatar(std::optional<QString> name, std::optional<QString> imagePath, QWidget* parent)
    : QWidget(parent)
    , name_(std::move(name))
    , imagePath_(std::move(imagePath))
    , storageUrl_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    setFixedSize(sizeHint());
    setAccessibleName(name_.value_or(QString()));

    scaleAnimation_.setDuration(150);
    scaleAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toReal();
        update();
    });

    if (imagePath_ && !imagePath_->isEmpty()) {
        // A cache hit fills picture_ at once, so neither a request nor pictureLoaded() follows.
        const QUrl url(storageUrl_ + *imagePath_);
        if (!QPixmapCache::find(pictureCacheKey(url), &picture_))
            loadPicture(url);
    }
}

QString AnimatedAvatar::buildAvatarByName(const std::optional<QString>& name)
{
    // Blanks in a row leave no empty word behind, so no word is ever read past its end.
    const QStringList parts = name ? name->split(u' ', Qt::SkipEmptyParts) : QStringList();
    if (parts.isEmpty())
        return QStringLiteral("-");
    if (parts.size() < 2)
        return firstCharacterUpper(parts.first());
    return firstCharacterUpper(parts.at(0)) + firstCharacterUpper(parts.at(1));
}

QSize AnimatedAvatar::sizeHint() const
{
    return QSize(diameter + 2 * sideRoom, diameter + 2 * sideRoom);
}

QCoro::Task<> AnimatedAvatar::loadPicture(QUrl url)
{
    // The avatar may be deleted during the request, so this pointer is checked before a member is
    // touched again. The address was taken by value, so it outlives the wait too.
    QPointer<AnimatedAvatar> self(this);
    const net::HttpResponse response = co_await net::send(net::HttpRequest("GET", url));
    if (!self)
        co_return;
    QPixmap loaded;
    if (response.isStatus(200) && loaded.loadFromData(response.body)) {
        QPixmapCache::insert(pictureCacheKey(url), loaded);
        picture_ = loaded;
    }
    // Set after a failure as well, since this is what moves paintEvent() from the grey disc to the
    // initials.
    loadFinished_ = true;
    update();
    emit pictureLoaded();
}

void AnimatedAvatar::animateScaleTo(qreal target)
{
    // start() does nothing on a running animation, so the old run is stopped first. Beginning at
    // the current scale_ lets a release halfway, say at 1.04, shrink from there without a jump.
    scaleAnimation_.stop();
    scaleAnimation_.setStartValue(scale_);
    scaleAnimation_.setEndValue(target);
    scaleAnimation_.start();
}

void AnimatedAvatar::mousePressEvent(QMouseEvent* event)
{
    animateScaleTo(pressedScale);
    event->accept();
}

void AnimatedAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    animateScaleTo(1.0);
    event->accept();
}

void AnimatedAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale_, scale_);
    const QRectF circle(-diameter / 2.0, -diameter / 2.0, diameter, diameter);

    // A soft shadow just below the circle.
    QRadialGradient shadow(QPointF(0, 1.5), diameter / 2.0 + 3);
    // The fade begins at 0.85 * 25.5 = 21.7, close to the circle's own radius of 22.5, so little
    // more than the fading rim shows.
    shadow.setColorAt(0.85, QColor(0, 0, 0, 50));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(circle.adjusted(-3, -1.5, 3, 4.5));

    const bool wantsPicture = imagePath_ && !imagePath_->isEmpty();
    if (wantsPicture && !picture_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        // The picture covers the circle and keeps its proportions: 200 by 100 becomes 90 by 45,
        // centred, and the clip cuts off both sides.
        const QSize cover = picture_.size().scaled(circle.size().toSize(), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(QRectF(QPointF(-cover.width() / 2.0, -cover.height() / 2.0), QSizeF(cover)), picture_, QRectF(picture_.rect()));
        return;
    }
    if (wantsPicture && !loadFinished_) {
        painter.setBrush(ColorManager::gray);
        painter.drawEllipse(circle);
        return;
    }
    // No picture, or one that could not be loaded: the initials.
    painter.setBrush(initialsBackground);
    painter.drawEllipse(circle);
    // The pen was off until here so that the discs have no outline; text needs one.
    painter.setPen(ColorManager::white);
    painter.setFont(styles::dmSansFont(18, 700));
    painter.drawText(circle, Qt::AlignCenter, buildAvatarByName(name_));
}
