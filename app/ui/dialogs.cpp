/*
 * Shows a dialog or sheet over the window and suspends the calling coroutine until it is closed,
 * with a value or without one. The show functions wrap the content in a PopupLayer and hand it to
 * the context's Navigator, whose pushPopup is awaited. The layer places the content on each
 * resize, paints the barrier, and turns Escape or a press beside the content into closePopup, the
 * same path open to code inside the content. Whether it may be dismissed is state of the layer,
 * reached from inside by walking up the parents. AlertDialog and progressPanel build content that
 * can be shown this way.
 */
#include "ui/dialogs.h"
#include "ui/progress_panel.h"

#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/navigator.h"
#include "ui/text.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// A bottom sheet's ground, in the colour the caller picks, its top corners rounded or not.
class SheetFrame final : public QFrame {
public:
    SheetFrame(const QColor& background, int radius)
        : background_(background)
        , radius_(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), radius_, radius_);
        // Square the bottom corners: only the top ones are rounded.
        ground.addRect(QRectF(rect()).adjusted(0, radius_, 0, 0));
        // The two shapes overlap from y = radius_ down. The default odd-even rule would leave the
        // overlap empty (with radius 0, the whole sheet); winding fills it. It must be set before
        // simplified(), which merges the shapes by this rule.
        ground.setFillRule(Qt::WindingFill);
        painter.fillPath(ground.simplified(), background_);
    }

private:
    QColor background_;
    int radius_;
};

// The layer of one dialog or sheet: a dimmed barrier over the whole window with the content on it.
// Keyboard focus stays inside the layer while it is open.
class PopupLayer : public QWidget {
public:
    enum class Placement { Centre, Bottom };

    PopupLayer(QWidget* content, Placement placement, bool dismissible, int maxHeightPercent)
        : content_(content)
        , placement_(placement)
        , maxHeightPercent_(maxHeightPercent)
    {
        setObjectName(placement == Placement::Centre ? QStringLiteral("dialogLayer") : QStringLiteral("bottomSheetLayer"));
        // Lets the layer itself hold the focus, so that Escape can reach keyPressEvent even when
        // nothing in the content takes focus.
        setFocusPolicy(Qt::StrongFocus);
        setDismissible(dismissible);
        // The layer becomes the content's owner. setParent hides a widget, hence the explicit
        // show() after it.
        content_->setParent(this);
        content_->show();
    }

    // Keeps the member, which the mouse and key handlers test, in step with the property; change
    // the state through here only.
    void setDismissible(bool dismissible)
    {
        dismissible_ = dismissible;
        setProperty("dismissible", dismissible); // read by the navigator's back request
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ColorManager::material::black54);
    }

    void resizeEvent(QResizeEvent*) override
    {
        // content_ is a QPointer and turns null if the content is deleted before its layer.
        if (!content_)
            return;
        if (placement_ == Placement::Centre) {
            // 40 to the sides and 24 above and below stay free; at least 280 wide where it fits.
            const QSize room(std::max(0, width() - 80), std::max(0, height() - 48));
            QSize size = content_->sizeHint().expandedTo(content_->minimumSize()).expandedTo(QSize(280, 0));
            // The caps come after the floors and win over the 280: a window 320 wide leaves room
            // for 240, so the width becomes 240.
            size = size.boundedTo(room).boundedTo(content_->maximumSize());
            // Wrapped text grows taller as it gets narrower, so the height is asked for again once
            // the width is settled, still within the room.
            if (content_->hasHeightForWidth())
                size.setHeight(std::min(room.height(), std::max(size.height(), content_->heightForWidth(size.width()))));
            content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        } else {
            // In a window 800 high, 56 percent gives 448.
            const int maxHeight = height() * maxHeightPercent_ / 100;
            int sheetHeight = content_->hasHeightForWidth() ? content_->heightForWidth(width()) : content_->sizeHint().height();
            // std::clamp needs its lower bound not to exceed the upper one, so the content's
            // minimum is itself capped: a minimum of 500 under a limit of 448 gives 448 for both.
            sheetHeight = std::clamp(sheetHeight, std::min(content_->minimumHeight(), maxHeight), maxHeight);
            content_->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A press that the content ignores also arrives here, hence the test against its geometry.
        // Accepting the event keeps it from travelling on to the layer's parent.
        event->accept();
        if (dismissible_ && content_ && !content_->geometry().contains(event->position().toPoint()))
            closePopup(this);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape gets here when the focused child leaves it unhandled. While the layer may not be
        // dismissed it is treated like other keys.
        if (event->key() == Qt::Key_Escape && dismissible_) {
            closePopup(this);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Qt passes a child's request for the next focus up through its parents, so it ends here and
    // never reaches the window's own focus chain. The order is that of findChildren; setTabOrder
    // has no say in it.
    bool focusNextPrevChild(bool next) override
    {
        // Tab moves among the widgets of this layer only.
        QList<QWidget*> chain;
        for (QWidget* w : content_->findChildren<QWidget*>())
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                chain.append(w);
        // Answering true uses up the Tab, so focus does not leave a layer without focusable
        // widgets.
        if (chain.isEmpty())
            return true;
        QWidget* current = focusWidget();
        qsizetype index = chain.indexOf(current);
        // Going back adds size - 1 rather than subtracting 1, which keeps the index from turning
        // negative: with three widgets, back from 0 gives (0 + 2) % 3 = 2. When the focus is on
        // none of them, the first is taken.
        index = index < 0 ? 0 : (index + (next ? 1 : chain.size() - 1)) % chain.size();
        chain[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    QPointer<QWidget> content_;
    Placement placement_;
    bool dismissible_ = true;
    int maxHeightPercent_;
};

} // namespace

QCoro::Task<QVariant> showDialog(const QWidget* context, QWidget* dialog, DialogOptions options)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !dialog) {
        // Ownership passes with the call, so a dialog that cannot be shown is deleted here
        // (deleting null does nothing). The invalid QVariant is also what a dismissal gives.
        delete dialog;
        co_return QVariant();
    }
    // The 100 has no effect here: centred content is limited by its margins, not by a percentage.
    auto* layer = new PopupLayer(dialog, PopupLayer::Placement::Centre, options.barrierDismissible, 100);
    co_return co_await navigator->pushPopup(layer, context);
}

QCoro::Task<QVariant> showBottomSheet(const QWidget* context, QWidget* sheet, BottomSheetOptions options)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !sheet) {
        delete sheet;
        co_return QVariant();
    }
    // The sheet goes into the frame and the frame into the layer, so the frame paints the ground
    // under the sheet and deleting the layer deletes all three.
    auto* frame = new SheetFrame(options.background, options.roundedTop ? 16 : 0);
    frame->setObjectName(QStringLiteral("bottomSheet"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    // The percentage is held between 10 and 100: 0 becomes 10 and 250 becomes 100.
    auto* layer = new PopupLayer(frame, PopupLayer::Placement::Bottom, options.isDismissible,
                                 std::clamp(options.maxHeightPercent, 10, 100));
    co_return co_await navigator->pushPopup(layer, context);
}

bool closePopup(const QWidget* inside, QVariant result)
{
    Navigator* navigator = Navigator::of(inside);
    return navigator && navigator->closePopup(inside, std::move(result));
}

void setDismissible(const QWidget* inside, bool dismissible)
{
    // The walk starts at the widget itself and stops at the nearest layer; outside a popup nothing
    // happens. PopupLayer has no Q_OBJECT, so dynamic_cast is what tells it from other widgets.
    for (const QWidget* at = inside; at; at = at->parentWidget())
        if (auto* layer = dynamic_cast<PopupLayer*>(const_cast<QWidget*>(at))) {
            layer->setDismissible(dismissible);
            return;
        }
}

AlertDialog::AlertDialog(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("alertDialog"));
    setBackgroundColor(ColorManager::white);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    // The column keeps the title row at index 0 and the actions last; setContent counts on this
    // order.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(24, 24, 24, 8);
    layout_->setSpacing(16);
    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(8);
    titleLabel_ = ui::plainLabel({}, this);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setObjectName(QStringLiteral("alertDialogTitle"));
    titleLabel_->setFont(styles::dmSansFont(20, 500));
    titleLabel_->setWordWrap(true);
    ui::alignToStart(titleLabel_);
    titleLabel_->hide();
    titleRow_->addWidget(titleLabel_, 1);
    layout_->addLayout(titleRow_);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    // The stretch comes before the actions and pushes them to the end of the row, which Qt mirrors
    // in right-to-left layouts.
    actions_->addStretch(1);
    layout_->addLayout(actions_);
}

void AlertDialog::setTitle(const QString& title)
{
    titleLabel_->setText(title);
    titleLabel_->setVisible(!title.isEmpty());
    setAccessibleName(title);
}

void AlertDialog::setTitleWidget(QWidget* title)
{
    // The label keeps its place in the row, only hidden; the accessible name stays as setTitle
    // left it.
    titleLabel_->hide();
    titleRow_->addWidget(title, 1);
}

void AlertDialog::setContent(QWidget* content)
{
    // The old content leaves the layout at once, so index 1 is again the place between title and
    // actions. deleteLater lets a handler of the old content make this call without being
    // destroyed while it runs.
    if (content_) {
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    layout_->insertWidget(1, content, 1);
}

void AlertDialog::addAction(QWidget* action)
{
    actions_->addWidget(action);
}

void AlertDialog::setBackgroundColor(const QColor& color)
{
    background_ = color;
    update();
}

void AlertDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

QWidget* progressPanel(const QString& text)
{
    // Has no parent, so it belongs to the caller until it is handed on, for example to showDialog.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("progressPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(24, 24, 24, 24);
    auto* spinner = new QProgressBar;
    // An empty range makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 6);
    row->addWidget(spinner);
    auto* label = ui::plainLabel(text);
    label->setFont(styles::dmSansFont(15, 500));
    row->addWidget(label);
    return panel;
}

} // namespace ui
