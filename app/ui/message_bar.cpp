/*
 * Queues short notices for a window and shows them one after another along its bottom edge. A free
 * function picks the root and stamps the bar with its owner; the overlay then drops what must give
 * way, queues the bar and, when none is on show, takes the front of the queue. The timer, the
 * close button and a newer notice end a bar through the same hiding step, which pulls in the next.
 * Fitting the text and the geometry is one step, run for each new bar and again when the parent is
 * resized.
 */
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
#include <QFontMetrics>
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
    // Overwrites whatever owner the caller left in the bar, so the later checks on session and
    // screen go by the owner passed here.
    bar.owner = owner;
    root->messageBar()->show(std::move(bar));
}

void hideCurrentSnackBar(const QWidget* context)
{
    if (Root* root = Root::of(context))
        root->messageBar()->hideCurrent();
}

namespace {

// The most lines a bar shows; fewer when the window is short (a bar takes at most half of it).
constexpr int mostLines = 6;

} // namespace

struct MessageBar::Impl {
    // A bar leaves this queue when it becomes the current one, so the two never hold the same bar.
    std::deque<SnackBar> waiting;
    std::optional<SnackBar> current;
    QString shown; // the current bar's text as it fits the bar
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
    // One timer serves the bars in turn: it is started afresh with each bar's own duration and
    // fires once for it.
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, &MessageBar::hideCurrent);
    // No layout manages the overlay, so it watches its parent's resizes to keep its place.
    if (parent)
        parent->installEventFilter(this);
    // A user's bars go when that user signs out (a welcome raised just before the next
    // user's record lands stays).
    connect(&Session::instance(), &Session::userChanged, this, [this] {
        if (Session::instance().user().id == 0)
            giveWay({});
    });
    // An explicit hide keeps Qt from showing the empty bar along with its parent.
    QWidget::hide();
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
MessageBar::~MessageBar() = default;

void MessageBar::show(SnackBar bar)
{
    if (bar.owner.sessionEnded())
        return; // its user signed out before it came
    if (bar.once) {
        // Compares the full texts, not the cut ones on screen. A repeat of the shown bar restarts
        // its time: a 4 s bar repeated after 3 s goes at 7 s. A repeat of a waiting one is
        // dropped.
        const auto same = [&bar](const SnackBar& other) { return other.text == bar.text && other.owner.sameScreen(bar.owner); };
        if (d->current && same(*d->current)) {
            d->timer.start(d->current->duration);
            return;
        }
        if (std::ranges::any_of(d->waiting, same))
            return;
    }
    // Runs before the new bar is queued, so the bar is not weighed against itself.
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
    // Copied before the state is cleared, for the signal below. A resize may have cut the text
    // anew, so it can differ from what barShown carried.
    const QString text = d->shown;
    d->current.reset();
    d->shown.clear();
    d->timer.stop();
    QWidget::hide();
    emit barHidden(text);
    showNext();
}

void MessageBar::giveWay(const NoticeOwner& newer, bool newerReplacesOwn)
{
    Root* root = qobject_cast<Root*>(parentWidget());
    const Navigator* navigator = root ? root->navigator() : nullptr;
    // The queue is thinned before the current bar is hidden, because hiding shows the next one at
    // once, and that must be a bar that stays.
    std::erase_if(d->waiting, [&](const SnackBar& bar) { return givesWay(bar.owner, newer, newerReplacesOwn, navigator); });
    if (d->current && givesWay(d->current->owner, newer, newerReplacesOwn, navigator))
        hideCurrent();
}

void MessageBar::clear()
{
    // Emptied first, else hiding the current bar would bring up the next.
    d->waiting.clear();
    hideCurrent();
}

bool MessageBar::isShowing() const
{
    return d->current.has_value();
}

QString MessageBar::currentText() const
{
    return d->current ? d->shown : QString();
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
    d->close->setVisible(bar.showCloseIcon);
    d->close->setIcon(materialIcon(MaterialIcon::Close, bar.textColor));
    // Needs the current bar and the visibility of icon and button set above, since both take width
    // from the text.
    place(); // the text as it fits
    QWidget::show();
    raise();
    d->timer.start(bar.duration);
    emit barShown(d->shown);
}

void MessageBar::place()
{
    QWidget* area = parentWidget();
    if (!area || !d->current)
        return;
    const bool floating = d->current->floating;
    const int margin = floating ? 15 : 0;
    // In an area 1000 wide a floating bar gets min(970, 700) = 700 and starts at x = 150; others
    // span the whole width.
    const int width = floating ? std::min(area->width() - 2 * margin, 700) : area->width();
    // The bar never takes more than a few lines, nor more than half the window: a longer text is cut.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    int room = width - margins.left() - margins.right() - 4; // a little to spare, so the label wraps no further
    // Asks isHidden() rather than isVisible(): the bar itself may still be hidden here, which
    // would make its children count as not visible.
    if (!d->icon->isHidden())
        room -= d->icon->sizeHint().width() + spacing;
    if (!d->close->isHidden())
        room -= d->close->sizeHint().width() + spacing;
    d->text->ensurePolished();
    const int lineHeight = QFontMetrics(d->text->font()).lineSpacing();
    const int most = std::max(48, area->height() / 2);
    // With an area 600 high and lines of 18, (300 - 28) / 18 gives 15, held to 6. At a height of
    // 120 it is (60 - 28) / 18 = 1.
    const int lines = std::clamp((most - margins.top() - margins.bottom()) / std::max(lineHeight, 1), 1, mostLines);
    d->shown = ui::fitText(d->current->text, d->text->font(), room, lines);
    if (d->text->text() != d->shown) {
        d->text->setText(d->shown);
        setAccessibleName(d->shown);
    }
    // The wrapped label makes the height depend on the width; the size hint serves when the layout
    // gives no such height.
    const int natural = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // Never below 48, so the clamp below has a valid range. Six lines of 18 with the margins make
    // 136.
    const int tallest = std::max(48, std::min(most, lines * lineHeight + margins.top() + margins.bottom()));
    const int height = std::clamp(natural, 48, tallest);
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
    // Without a current bar place() returns at once, so resizes cost nothing then. The event still
    // goes on to the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
