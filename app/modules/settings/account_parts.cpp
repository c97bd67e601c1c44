#include "modules/settings/account_parts.h"

#include "core/detach.h"
#include "core/http.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used outside
// namespace account.
static void registerAccountAssets()
{
    Q_INIT_RESOURCE(account);
}

namespace account {

void initResources()
{
    static const bool done = [] {
        registerAccountAssets();
        return true;
    }();
    Q_UNUSED(done);
}

QVBoxLayout* setUpPage(QWidget* page, const QString& name)
{
    initResources();
    page->setObjectName(name);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A least width of 0 lets a layout squeeze the label below the width of its text; paintEvent then
// cuts the text to fit.
QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    // visualAlignment swaps left and right in a right-to-left layout unless AlignAbsolute is set,
    // so a side fixed by alignToStart stays as it is.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    p.drawText(contentsRect(), int(align | Qt::TextSingleLine), fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

void alignToStart(QLabel* label, Qt::Alignment vertical)
{
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    label->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | vertical);
}

QToolButton* backButton(QWidget* page, const QString& objectName)
{
    auto* back = new QToolButton;
    back->setObjectName(objectName);
    back->setAccessibleName(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setIconSize(QSize(28, 28));
    back->setIcon(assets::tintedIcon(assets::icons::arrowLeft, ColorManager::mainColor, QSize(28, 28)));
    // The page is the connection's context, so the lambda cannot run with a destroyed page. The
    // navigator is looked up at the click, since the page may not sit in one yet when the button
    // is made.
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        if (auto* navigator = ui::Navigator::of(page))
            navigator->removeRouteOf(page);
    });
    return back;
}

PageBar::PageBar(const QString& iconPath, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    initResources();
    setObjectName(QStringLiteral("pageBar"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "account-page-bar");
    setFixedHeight(80);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(10);
    // The arrow closes the parent given here; a bar made without one passes itself as the page.
    row->addWidget(backButton(parent ? parent : this));
    auto* icon = ui::plainLabel({}, this);
    icon->setPixmap(assets::tinted(iconPath, ColorManager::mainColor, QSize(26, 26)));
    row->addWidget(icon);
    title_ = new ElidedLabel(title.toUpper(), this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setFont(styles::dmSansFont(22, 800));
    ui::setRole(title_, "account-page-title");
    row->addWidget(title_, 1);
}

} // namespace account

namespace account {

NetworkImage::NetworkImage(const QString& url, Shape shape, QSize size, QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , size_(size)
{
    setObjectName(QStringLiteral("networkImage"));
    if (shape_ == Shape::Circle)
        setFixedSize(size_);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The coroutine runs inside this call up to its first wait, so for an empty address
    // hasFailed() is already true when the constructor returns.
    detach(load(url));
}

void NetworkImage::setInitials(Initials initials)
{
    setAccessibleName(initials.text);
    initials_ = std::move(initials);
    update();
}

QSize NetworkImage::sizeHint() const
{
    if (shape_ == Shape::Circle)
        return size_;
    if (image_.isNull())
        return {48, 48};
    // The width is capped at the picture's own, so a small picture is not enlarged. With a size of
    // 200 x 50, a 120 x 100 picture becomes 60 x 50 and a 40 x 20 one stays 40 x 20.
    return image_.size().scaled(std::min(size_.width(), image_.width()), size_.height(), Qt::KeepAspectRatio);
}

QCoro::Task<> NetworkImage::load(QString url)
{
    // The widget may be destroyed while the request runs; after the wait no member may be touched
    // until this pointer has been checked.
    QPointer<NetworkImage> self(this);
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid()) {
        failed_ = true;
        emit finished();
        co_return;
    }
    net::HttpRequest request("GET", address);
    const net::HttpResponse reply = co_await net::send(std::move(request));
    if (!self)
        co_return;
    // fromData gives a null image for a body it cannot decode, so a 200 answer that holds no
    // picture counts as failed too.
    if (reply.isStatus(200))
        image_ = QImage::fromData(reply.body);
    failed_ = image_.isNull();
    updateGeometry();
    update();
    emit finished();
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (shape_ == Shape::Circle) {
        // Half a pixel inwards on each side keeps the 1-pixel ring whole: in a 40-wide widget its
        // line covers 0 to 1 and 39 to 40.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!image_.isNull()) {
            QPainterPath circle;
            circle.addEllipse(box);
            p.setClipPath(circle);
            // Fills the circle, cut to its middle.
            const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            // A 200 x 100 picture in a 40 x 40 circle scales to 80 x 40 and starts at x = -20, so
            // the clip cuts 20 from either side.
            p.drawImage(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), image_);
            return;
        }
        if (initials_) {
            p.setPen(Qt::NoPen);
            p.setBrush(initials_->background);
            p.drawEllipse(box);
            if (!failed_)
                return; // the picture is on its way
            QFont font = styles::dmSansFont(initials_->pixelSize, 700);
            p.setFont(font);
            p.setPen(ColorManager::black);
            p.drawText(rect(), Qt::AlignCenter, initials_->text);
            return;
        }
        p.setPen(QPen(ColorManager::material::grey, 1));
        p.drawEllipse(box);
        const int icon = int(std::min(width(), height()) * 0.7);
        p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                     ui::materialPixmap(ui::MaterialIcon::Person, ColorManager::material::grey, icon, devicePixelRatioF()));
        return;
    }
    if (!image_.isNull()) {
        const QSize scaled = image_.size().scaled(std::min(width(), image_.width()), height(), Qt::KeepAspectRatio);
        // Mirrors the picture to the start edge: 60 wide in a 200-wide right-to-left widget, it
        // starts at x = 140.
        const int x = QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(0, 0), scaled)).x();
        p.drawImage(QRect(QPoint(x, 0), scaled), image_);
        return;
    }
    // The same 48 x 48 that sizeHint reports without a picture; the two have to change together.
    const QRect box = QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, 48, 48));
    p.fillRect(box, ColorManager::material::grey200);
    if (failed_)
        p.drawPixmap(box.adjusted(12, 12, -12, -12),
                     ui::materialPixmap(ui::MaterialIcon::Error, ColorManager::material::grey, 24, devicePixelRatioF()));
}

} // namespace account
