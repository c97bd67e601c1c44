#include "ui/message_bar.h"

#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "core/session.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/toast.h"
#include "ui/text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <deque>

namespace ui {

void showSnackBar(const QWidget* context, SnackBar bar)
{
    showSnackBar(NoticeOwner::of(context), std::move(bar));
}

void showSnackBar(const NoticeOwner& owner, SnackBar bar)
{
    if (owner.sessionEnded())
        return;
    Root* root = owner.root ? qobject_cast<Root*>(owner.root.data()) : Root::instance();
    if (!root)
        return;
    bar.owner = owner;
    root->messageBar()->show(std::move(bar));
}

void hideCurrentSnackBar(const QWidget* context)
{
    if (Root* root = Root::of(context))
        root->messageBar()->hideCurrent();
}

struct MessageBar::Impl {
    std::deque<SnackBar> waiting;
    std::optional<SnackBar> current;
    QTimer timer;
    QLabel* icon = nullptr;
    QLabel* text = nullptr;
    QToolButton* close = nullptr;
    QColor background;
    int radius = 0;
};

MessageBar::MessageBar(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("messageBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    d->icon = ui::plainLabel({}, this);
    d->text = ui::plainLabel({}, this);
    d->text->setTextFormat(Qt::PlainText); // server and user texts are shown as they are
    d->text->setObjectName(QStringLiteral("messageBarText"));
    d->text->setWordWrap(true);
    d->text->setFont(styles::dmSansFont(14));
    d->text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui::alignToStart(d->text);
    d->close = new QToolButton(this);
    d->close->setObjectName(QStringLiteral("messageBarClose"));
    d->close->setAccessibleName(QStringLiteral("Close"));
    d->close->setIconSize(QSize(20, 20));
    row->addWidget(d->icon, 0, Qt::AlignVCenter);
    row->addWidget(d->text, 1, Qt::AlignVCenter);
    row->addWidget(d->close, 0, Qt::AlignVCenter);
    connect(d->close, &QToolButton::clicked, this, &MessageBar::hideCurrent);
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, &MessageBar::hideCurrent);
    if (parent)
        parent->installEventFilter(this);
    // A user's bars go when that user signs out (a welcome raised just before the next
    // user's record lands stays).
    connect(&Session::instance(), &Session::userChanged, this, [this] {
        if (Session::instance().user().id == 0)
            giveWay({});
    });
    QWidget::hide();
}

MessageBar::~MessageBar() = default;

void MessageBar::show(SnackBar bar)
{
    if (bar.owner.sessionEnded())
        return; // its user signed out before it came
    if (bar.once) {
        const auto same = [&bar](const SnackBar& other) { return other.text == bar.text && other.owner.sameScreen(bar.owner); };
        if (d->current && same(*d->current)) {
            d->timer.start(d->current->duration);
            return;
        }
        if (std::ranges::any_of(d->waiting, same))
            return;
    }
    giveWay(bar.owner, bar.replacesOwn);
    if (Root* root = qobject_cast<Root*>(parentWidget()))
        root->toast()->giveWay(bar.owner, bar.replacesOwn);
    d->waiting.push_back(std::move(bar));
    if (!d->current)
        showNext();
}

void MessageBar::hideCurrent()
{
    if (!d->current)
        return;
    const QString text = d->current->text;
    d->current.reset();
    d->timer.stop();
    QWidget::hide();
    emit barHidden(text);
    showNext();
}

void MessageBar::giveWay(const NoticeOwner& newer, bool newerReplacesOwn)
{
    Root* root = qobject_cast<Root*>(parentWidget());
    const Navigator* navigator = root ? root->navigator() : nullptr;
    std::erase_if(d->waiting, [&](const SnackBar& bar) { return givesWay(bar.owner, newer, newerReplacesOwn, navigator); });
    if (d->current && givesWay(d->current->owner, newer, newerReplacesOwn, navigator))
        hideCurrent();
}

void MessageBar::clear()
{
    d->waiting.clear();
    hideCurrent();
}

bool MessageBar::isShowing() const
{
    return d->current.has_value();
}

QString MessageBar::currentText() const
{
    return d->current ? d->current->text : QString();
}

int MessageBar::waiting() const
{
    return int(d->waiting.size());
}

void MessageBar::showNext()
{
    if (d->waiting.empty())
        return;
    d->current = std::move(d->waiting.front());
    d->waiting.pop_front();
    const SnackBar& bar = *d->current;

    // The caller picks the colours: the ground is painted, the text takes the label's palette.
    d->radius = bar.rounded ? 10 : (bar.floating ? 4 : 0);
    d->background = bar.background;
    QPalette palette = d->text->palette();
    palette.setColor(QPalette::WindowText, bar.textColor);
    d->text->setPalette(palette);
    update();
    d->icon->setVisible(!bar.icon.isNull());
    if (!bar.icon.isNull())
        d->icon->setPixmap(bar.icon.pixmap(QSize(22, 22), devicePixelRatioF()));
    d->text->setText(bar.text);
    setAccessibleName(bar.text);
    d->close->setVisible(bar.showCloseIcon);
    d->close->setIcon(materialIcon(MaterialIcon::Close, bar.textColor));
    place();
    QWidget::show();
    raise();
    d->timer.start(bar.duration);
    emit barShown(bar.text);
}

void MessageBar::place()
{
    QWidget* area = parentWidget();
    if (!area || !d->current)
        return;
    const bool floating = d->current->floating;
    const int margin = floating ? 15 : 0;
    const int width = floating ? std::min(area->width() - 2 * margin, 700) : area->width();
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    const int x = floating ? (area->width() - width) / 2 : 0;
    const int y = area->height() - height - (floating ? 10 : 0);
    setGeometry(x, y, width, height);
}

void MessageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->background);
    painter.drawRoundedRect(QRectF(rect()), d->radius, d->radius);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
