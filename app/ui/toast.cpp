#include "ui/toast.h"

#include "core/session.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

// The most lines a toast shows; fewer when the window is short.
constexpr int mostLines = 4;

} // namespace

void showToast(const QString& text, const ToastStyle& style)
{
    if (Root* root = Root::instance()) {
        NoticeOwner owner = NoticeOwner::of(nullptr);
        root->messageBar()->giveWay(owner);
        root->toast()->show(text, style, std::move(owner));
    }
}

Toast::Toast(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    label_ = ui::plainLabel({}, this);
    label_->setTextFormat(Qt::PlainText);
    label_->setObjectName(QStringLiteral("toastText"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    if (parent)
        parent->installEventFilter(this);
    // A user's toast goes when that user signs out (a welcome raised just before the next
    // user's record lands stays).
    connect(&Session::instance(), &Session::userChanged, this, [this] {
        if (Session::instance().user().id == 0)
            giveWay({});
    });
    hide();
}

void Toast::giveWay(const NoticeOwner& newer, bool newerReplacesOwn)
{
    if (isHidden())
        return;
    auto* root = qobject_cast<Root*>(parentWidget());
    if (givesWay(owner_, newer, newerReplacesOwn, root ? root->navigator() : nullptr)) {
        timer_->stop();
        hide();
    }
}

void Toast::show(const QString& text, const ToastStyle& style, NoticeOwner owner)
{
    if (owner.sessionEnded())
        return; // its user signed out before it came
    owner_ = std::move(owner);
    // The caller picks the colours: the ground is painted, the text takes the label's palette.
    background_ = style.background;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, style.textColor);
    label_->setPalette(palette);
    update();
    label_->setFont(styles::dmSansFont(style.fontPixelSize));
    text_ = text;
    place(); // the text as it fits
    QWidget::show();
    raise();
    timer_->start(style.duration);
    emit shown(this->text());
}

void Toast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), 20, 20);
}

QString Toast::text() const
{
    return isVisible() ? label_->text() : QString();
}

bool Toast::isShowing() const
{
    return !isHidden();
}

void Toast::place()
{
    QWidget* area = parentWidget();
    if (!area)
        return;
    const int maxWidth = std::max(120, area->width() * 4 / 5);
    label_->setMaximumWidth(maxWidth - 48);
    // A few lines at most, and never more than a third of the window: a longer text is cut with "…".
    const QMargins margins = layout()->contentsMargins();
    const int lineHeight = QFontMetrics(label_->font()).lineSpacing();
    const int room = area->height() / 3 - margins.top() - margins.bottom();
    const int lines = std::clamp(room / std::max(lineHeight, 1), 1, mostLines);
    const QString shown = fitText(text_, label_->font(), maxWidth - 48 - 4, lines);
    if (label_->text() != shown) {
        label_->setText(shown);
        setAccessibleName(shown);
    }
    adjustSize();
    const QSize size = sizeHint().boundedTo(QSize(maxWidth, area->height()));
    resize(size);
    move((area->width() - size.width()) / 2, area->height() - size.height() - 50);
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
