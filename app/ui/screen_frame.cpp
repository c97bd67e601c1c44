/*
 * Stacks a screen's parts in a vertical layout and lays at most one open drawer over them, above a
 * dimming layer. The layout places the parts, while the scrim and the drawer are placed by hand in
 * resizeEvent(), which open() and event() also trigger when nothing was resized. Opening runs a
 * stored builder, and closing schedules the built widget for deletion. Both emit drawerChanged(),
 * so a switch from one drawer to the other emits it twice.
 */
#include "ui/screen_frame.h"

#include "shared/network/styles/colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int kDrawerWidth = 304;

// The dimmed area beside an open drawer; a tap on it closes the drawer.
class DrawerScrim : public QWidget {
public:
    explicit DrawerScrim(ScreenFrame* frame)
        : QWidget(frame)
        , frame_(frame)
    {
        setObjectName(QStringLiteral("drawerScrim"));
        // Hidden explicitly, or the scrim would appear together with the frame when that is first
        // shown.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ColorManager::material::black54);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        frame_->closeDrawer();
    }

private:
    ScreenFrame* frame_;
};

} // namespace

struct ScreenFrame::Impl {
    QVBoxLayout* layout = nullptr;
    QPointer<QWidget> topBar;
    QPointer<QWidget> body;
    QPointer<QWidget> bottomBar;
    WidgetBuilder startBuilder;
    WidgetBuilder endBuilder;
    DrawerScrim* scrim = nullptr;
    QPointer<QWidget> drawer;
    // Has meaning only while drawer is set; closeDrawer() leaves its last value.
    bool drawerAtEnd = false;

    void open(ScreenFrame* frame, bool atEnd);
};

ScreenFrame::ScreenFrame(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("screenFrame"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setBackgroundColor(QColor(255, 255, 255));
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);
    d->scrim = new DrawerScrim(this);
}

ScreenFrame::~ScreenFrame() = default;

ScreenFrame* ScreenFrame::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<ScreenFrame*>(const_cast<QWidget*>(w)))
            return frame;
    return nullptr;
}

static void replacePart(QVBoxLayout* layout, QPointer<QWidget>& slot, QWidget* part, int index, int stretch)
{
    // Setting the same widget again must stop here, or the part would be scheduled for deletion
    // and then put back.
    if (slot == part)
        return;
    if (slot) {
        layout->removeWidget(slot);
        slot->deleteLater();
        slot->hide();
    }
    slot = part;
    if (part)
        layout->insertWidget(index, part, stretch);
}

void ScreenFrame::setTopBar(QWidget* bar)
{
    replacePart(d->layout, d->topBar, bar, 0, 0);
}

void ScreenFrame::setBody(QWidget* body)
{
    // The body goes below the top bar if there is one; set first, it takes index 0 and a later top
    // bar pushes it to 1. Its stretch of 1 gives it the height that the bars, with stretch 0,
    // leave over.
    replacePart(d->layout, d->body, body, d->topBar ? 1 : 0, 1);
}

void ScreenFrame::setBottomBar(QWidget* bar)
{
    replacePart(d->layout, d->bottomBar, bar, d->layout->count(), 0);
}

QWidget* ScreenFrame::topBar() const
{
    return d->topBar;
}
QWidget* ScreenFrame::body() const
{
    return d->body;
}
QWidget* ScreenFrame::bottomBar() const
{
    return d->bottomBar;
}

void ScreenFrame::setBackgroundColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void ScreenFrame::setStartDrawer(WidgetBuilder builder)
{
    d->startBuilder = std::move(builder);
}
void ScreenFrame::setEndDrawer(WidgetBuilder builder)
{
    d->endBuilder = std::move(builder);
}
bool ScreenFrame::hasStartDrawer() const
{
    return bool(d->startBuilder);
}
bool ScreenFrame::hasEndDrawer() const
{
    return bool(d->endBuilder);
}

void ScreenFrame::Impl::open(ScreenFrame* frame, bool atEnd)
{
    const WidgetBuilder& builder = atEnd ? endBuilder : startBuilder;
    // Without a builder the call ends before closeDrawer(), so a drawer already open stays. A
    // builder that answers null is noticed only after the old drawer has closed.
    if (!builder)
        return;
    frame->closeDrawer();
    QWidget* drawer = builder();
    if (!drawer)
        return;
    drawer->setParent(frame);
    drawer->setAttribute(Qt::WA_StyledBackground);
    if (!drawer->autoFillBackground() && drawer->styleSheet().isEmpty()) {
        drawer->setAutoFillBackground(true);
        QPalette p = drawer->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 255));
        drawer->setPalette(p);
    }
    this->drawer = drawer;
    drawerAtEnd = atEnd;
    drawer->installEventFilter(frame);
    scrim->setGeometry(frame->rect());
    scrim->show();
    scrim->raise();
    drawer->show();
    drawer->raise();
    // The frame has not changed size, so a resize event with equal old and new sizes is sent to
    // make resizeEvent() place the new drawer.
    QResizeEvent placeNow(frame->size(), frame->size());
    QCoreApplication::sendEvent(frame, &placeNow);
    drawer->setFocus(Qt::PopupFocusReason);
    emit frame->drawerChanged();
}

void ScreenFrame::openStartDrawer()
{
    d->open(this, false);
}

void ScreenFrame::openEndDrawer()
{
    d->open(this, true);
}

bool ScreenFrame::closeDrawer()
{
    if (!d->drawer)
        return false;
    QWidget* drawer = d->drawer;
    // Cleared before the drawer hides, so that a call back into closeDrawer() meanwhile returns
    // false, and listeners of drawerChanged() already see it closed.
    d->drawer = nullptr;
    drawer->removeEventFilter(this);
    drawer->hide();
    drawer->deleteLater();
    d->scrim->hide();
    emit drawerChanged();
    return true;
}

bool ScreenFrame::isStartDrawerOpen() const
{
    return d->drawer && !d->drawerAtEnd;
}
bool ScreenFrame::isEndDrawerOpen() const
{
    return d->drawer && d->drawerAtEnd;
}
QWidget* ScreenFrame::openDrawerWidget() const
{
    return d->drawer;
}

void ScreenFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->scrim->setGeometry(rect());
    if (QWidget* drawer = d->drawer) {
        // Equal minimum and maximum widths mark a fixed drawer, which keeps its width; others get
        // kDrawerWidth, and neither exceeds the frame. In a frame 400 wide, a left-to-right end
        // drawer of no fixed width starts at 400 - 304 = 96; in one 240 wide it covers all 240.
        const bool fixed = drawer->minimumWidth() == drawer->maximumWidth() && drawer->minimumWidth() > 0;
        const int width = std::min(fixed ? drawer->minimumWidth() : kDrawerWidth, this->width());
        // The start edge is the left one in left-to-right layouts and the right one in right-to-left.
        const bool atLeft = (layoutDirection() == Qt::LeftToRight) != d->drawerAtEnd;
        drawer->setGeometry(atLeft ? 0 : this->width() - width, 0, width, height());
    }
}

bool ScreenFrame::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange && d->drawer) {
        QResizeEvent e(size(), size());
        resizeEvent(&e);
    }
    return QWidget::event(event);
}

bool ScreenFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Keys that a focused child leaves unhandled climb to the drawer and pass here too. Returning
    // true keeps Escape from going any further.
    if (watched == d->drawer && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
