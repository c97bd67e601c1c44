/*
 * Builds the four kinds of screen bar from one set of parts. Each constructor creates its buttons
 * with the helpers of ScreenBar and then calls arrange once, which installs the layout. Taps open
 * a drawer of the surrounding ScreenFrame, change the Navigator's routes, or start a coroutine
 * that opens a form and waits until it closes. Such a coroutine is detached from the click and
 * checks on its return whether the bar still exists. The base class remembers the back button and
 * the bell, so that the arrow can follow the layout direction and the count can change later.
 */
#include "widgets/appBar/screen_bars.h"

#include "core/detach.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/server_text.h"
#include "modules/home/home_values.h"
#include "modules/notification/notification_icon_with_count.h"
#include "shared/components/components.h"
#include "shared/forms/form_screen.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/screen_frame.h"
#include "widgets/container/asset_image.h"
#include "ui/text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// Opens a form; once it stored a record, the opener follows it.
QCoro::Task<> openForm(QWidget* bar, QWidget* form, std::function<void(const boost::json::object&)> follow)
{
    // The bar can be destroyed while the form is open. The callback is then dropped, as it is when
    // the form closes without a stored record.
    QPointer<QWidget> self(bar);
    auto opening = components::navigateTo(bar, form);
    const QVariant result = co_await std::move(opening);
    if (!self || !follow)
        co_return;
    if (const auto record = forms::storedRecord(result))
        follow(*record);
}

constexpr QSize iconSize(26, 26);
constexpr QSize titleIconSize(40, 40);
constexpr int detailsTitleSize = 22;
constexpr int scheduleTitleSize = 28;

// The title of a bar: one line in white, centred, cut with an ellipsis where the bar is too narrow.
class BarTitle : public QWidget {
public:
    BarTitle(QString text, int pixelSize, QWidget* parent)
        : QWidget(parent)
        , text_(servertext::cut(text, ui::oneLineLimit)) // more than any bar can show is never kept
        , font_(styles::dmSerifFont(pixelSize))
    {
        setObjectName(QStringLiteral("barTitle"));
        // The text is painted by hand rather than held by a label, so a screen reader learns it
        // only from here.
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    const QString& text() const { return text_; }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font_);
        return QSize(metrics.horizontalAdvance(text_), metrics.height());
    }
    // A minimum width of 0 lets the layout squeeze the title below its full text width; paintEvent
    // then shortens what is drawn.
    QSize minimumSizeHint() const override { return QSize(0, QFontMetrics(font_).height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(ColorManager::white);
        // The direction comes from the title itself, not from the layout, so an Arabic title keeps
        // its reading order in a left-to-right window.
        const int direction = text_.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        painter.drawText(rect(), Qt::AlignCenter | direction, QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    QFont font_;
};

// The back arrow points towards the start edge, so it turns round in right-to-left layouts.
QIcon backIcon(Qt::LayoutDirection direction)
{
    QPixmap arrow = assets::tinted(assets::icons::arrowLeft, ColorManager::white, iconSize);
    if (direction == Qt::RightToLeft) {
        // The ratio is carried over to the flipped picture so that it keeps its logical size: at a
        // ratio of 2, an arrow of 52 pixels still counts as 26.
        const qreal ratio = arrow.devicePixelRatio();
        arrow = QPixmap::fromImage(arrow.toImage().mirrored(true, false));
        arrow.setDevicePixelRatio(ratio);
    }
    return QIcon(arrow);
}

// Compares the class and the object name, since one class may serve several kinds of screen. A
// class without Q_OBJECT reports the meta object of its base, and then only the name tells such
// screens apart.
bool sameKindOfScreen(const QWidget* a, const QWidget* b)
{
    return a->metaObject() == b->metaObject() && a->objectName() == b->objectName();
}

// Adding the widgets to this row makes the box their parent, so they are no longer direct children
// of the bar. An empty list still gives a box, which arrange needs to balance the other side.
QWidget* sideBox(const QList<QWidget*>& widgets, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return box;
}

} // namespace

// ---- ScreenBar

ScreenBar::ScreenBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Does nothing on a bar without a bell.
void ScreenBar::setBadgeCount(int count)
{
    if (bell_)
        bell_->setCount(count);
}

QToolButton* ScreenBar::addIconButton(const QString& objectName, const QString& iconPath, const QString& accessibleName,
                                      std::function<void()> onTap)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(iconSize);
    button->setAccessibleName(accessibleName);
    // An empty path leaves the button without an icon for the caller to fill in, as the back, bell
    // and refresh buttons do.
    if (!iconPath.isEmpty())
        button->setIcon(assets::tintedIcon(iconPath, ColorManager::white, iconSize));
    connect(button, &QToolButton::clicked, this, std::move(onTap));
    return button;
}

// The button is remembered because its arrow depends on the layout direction and has to be drawn
// again when that changes.
QToolButton* ScreenBar::addBackButton(std::function<void()> onTap)
{
    back_ = addIconButton(QStringLiteral("backButton"), QString(), QStringLiteral("Back"), std::move(onTap));
    back_->setIcon(backIcon(layoutDirection()));
    return back_;
}

QToolButton* ScreenBar::addBellButton(int badgeCount)
{
    auto* button = addIconButton(QStringLiteral("notificationButton"), QString(), QStringLiteral("Notifications"),
                                 [this] { openNotifications(); });
    bell_ = new NotificationIconWithCount(badgeCount, button);
    // Lets clicks fall through the icon to the button beneath it.
    bell_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(bell_);
    // The extra 4 matches the margins of 2 on both sides: an icon of 30 by 30 gives a button of 34
    // by 34.
    button->setFixedSize(bell_->sizeHint() + QSize(4, 4));
    return button;
}

// To be called once, at the end of a constructor: a widget takes only one layout, and the buttons
// must already have their final size.
void ScreenBar::arrange(const QList<QWidget*>& start, QWidget* title, const QList<QWidget*>& end, bool centreTitle)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    QWidget* startBox = sideBox(start, this);
    QWidget* endBox = sideBox(end, this);
    row->addWidget(startBox);
    // Only one part of the row takes the spare width. A centred title takes it itself, and the
    // stretch behind it is then 0; in the other cases the stretch is 1 and pushes the end controls
    // to the edge.
    if (title)
        row->addWidget(title, centreTitle ? 1 : 0);
    row->addStretch(centreTitle && title ? 0 : 1);
    row->addWidget(endBox);
    // With a start side 40 wide and an end side 90 wide, both become 90. The alignments then hold
    // the buttons at the outer edges of the widened boxes.
    if (centreTitle) {
        // Equal sides keep the title in the middle of the bar.
        const int side = std::max(startBox->sizeHint().width(), endBox->sizeHint().width());
        startBox->setFixedWidth(side);
        endBox->setFixedWidth(side);
        startBox->layout()->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        endBox->layout()->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    }
}

void ScreenBar::openChat()
{
    components::navigateTo(this, routes::create(route::ChatListScreen));
}

void ScreenBar::openNotifications()
{
    if (ui::ScreenFrame* frame = ui::ScreenFrame::of(this))
        frame->openEndDrawer();
    // The index is shared with the home module and is reset whether or not a frame was found.
    home::selectedNavIndex = 0;
}

// Removes the route that holds this bar. With a depth of 1 it does nothing, so the last screen is
// never taken away.
void ScreenBar::goBack()
{
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (navigator && navigator->depth() > 1)
        navigator->removeRouteOf(this);
}

void ScreenBar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ColorManager::mainColorDark);
}

void ScreenBar::changeEvent(QEvent* event)
{
    // The close mark is left out: without that test, a change of direction would replace it with a
    // back arrow.
    if (event->type() == QEvent::LayoutDirectionChange && back_ && !closeMark_)
        back_->setIcon(backIcon(layoutDirection()));
    QWidget::changeEvent(event);
}

// ---- CustomScreenBar

CustomScreenBar::CustomScreenBar(Options options, QWidget* parent)
    : ScreenBar(parent)
    , options_(std::move(options))
{
    // The handlers capture the bar and read options_ when tapped, which is why the options are
    // kept as a member.
    QList<QWidget*> start{addIconButton(QStringLiteral("menuButton"), assets::icons::menu, QStringLiteral("Menu"), [this] {
        if (ui::ScreenFrame* frame = ui::ScreenFrame::of(this))
            frame->openStartDrawer();
    })};
    if (!options_.iconPath.isEmpty()) {
        auto* icon = ui::plainLabel({}, this);
        icon->setObjectName(QStringLiteral("barIcon"));
        icon->setPixmap(assets::tinted(options_.iconPath, ColorManager::white, titleIconSize));
        start.append(icon);
    }

    QList<QWidget*> end;
    // The callback itself decides whether the button exists, so the handler can call it without a
    // test.
    if (options_.onRefresh) {
        QToolButton* refresh = addIconButton(QStringLiteral("refreshButton"), QString(), QStringLiteral("Refresh"),
                                             [this] { options_.onRefresh(); });
        refresh->setIcon(ui::materialIcon(ui::MaterialIcon::Refresh, ColorManager::white));
        refresh->setToolTip(QStringLiteral("Refresh (F5)"));
        end.append(refresh);
    }
    if (options_.showChatIcon)
        end.append(addIconButton(QStringLiteral("chatButton"), assets::icons::chat, QStringLiteral("Chat"), [this] { openChat(); }));
    end.append(addBellButton(options_.badgeCount));
    if (options_.showAddButton) {
        end.append(addIconButton(QStringLiteral("addButton"), assets::icons::addPlus, QStringLiteral("Add"), [this] {
            // The button depends on showAddButton alone, so the builder is tested here: without
            // one the tap does nothing. The form is built only now, and the coroutine is detached
            // because a click handler cannot wait for it.
            if (options_.addScreenBuilder)
                detach(openForm(this, options_.addScreenBuilder(), options_.onCreated));
        }));
    }
    // The module icon sits among the start controls, so there is no title to centre.
    arrange(start, nullptr, end, false);
}

// ---- DetailsAppBar

DetailsAppBar::DetailsAppBar(Options options, QWidget* parent)
    : ScreenBar(parent)
    , options_(std::move(options))
{
    QList<QWidget*> end;
    if (options_.showEditButton)
        end.append(addIconButton(QStringLiteral("editButton"), assets::icons::write, QStringLiteral("Edit"), [this] { detach(edit()); }));
    arrange({addBackButton([this] { backToList(); })}, new BarTitle(options_.title.toUpper(), detailsTitleSize, this), end, true);
}

// With the routes home, list, details, the old list is removed and the details screen is replaced,
// leaving home and a new list. With home and details only, nothing is removed beforehand and the
// result is the same.
void DetailsAppBar::backToList()
{
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!navigator || !options_.backScreenBuilder)
        return;
    // Built before any route changes, because it is compared with the screen below to find out
    // whether that one is of the same kind.
    QWidget* list = options_.backScreenBuilder();
    // A local copy of the list, so the iterator into it stays valid while the navigator removes a
    // route.
    const QList<QWidget*> screens = navigator->screens();
    const auto mine = std::find_if(screens.cbegin(), screens.cend(),
                                   [this](const QWidget* screen) { return screen == this || screen->isAncestorOf(this); });
    // The test against the first element comes before the step back, as a details screen at the
    // bottom has nothing below it.
    if (mine != screens.cend() && mine != screens.cbegin() && sameKindOfScreen(*(mine - 1), list))
        navigator->removeRouteOf(*(mine - 1));
    // The details screen, and this bar with it, goes away here.
    navigator->pushReplacement(list);
}

// Opens the form, waits for it to close, then merges what was stored into the bar's record and
// passes the result on. Without an edit form, or when the builder returns null, nothing happens.
QCoro::Task<> DetailsAppBar::edit()
{
    QWidget* form = options_.editForm ? options_.editForm(options_.record) : nullptr;
    if (!form)
        co_return;
    QPointer<DetailsAppBar> self(this);
    // The last record the form stored: a form that stays open after a save closes without one.
    auto last = std::make_shared<std::optional<boost::json::object>>();
    // The screen handed over may be the form itself or may only contain it.
    auto* writer = qobject_cast<FormScreen*>(form);
    if (!writer)
        writer = form->findChild<FormScreen*>();
    // Connected before the form opens, so that no save is missed. The handler shares ownership of
    // the slot with the coroutine and can write to it even if the coroutine has already ended.
    if (writer)
        connect(writer, &FormScreen::stored, this, [last](const boost::json::object& record) { *last = record; });
    auto opening = components::navigateTo(this, form);
    const QVariant closedWith = co_await std::move(opening);
    if (!self)
        co_return;
    // The record the form closes with comes first; the last one it reported while open is used
    // only when there is none.
    std::optional<boost::json::object> stored = forms::storedRecord(closedWith);
    if (!stored)
        stored = std::move(*last);
    if (!stored)
        co_return; // nothing stored: the record stays as shown
    // Merged key by key, so fields missing from the reply keep their value: {"id": 7, "status":
    // "open"} with a stored {"status": "closed"} becomes {"id": 7, "status": "closed"}.
    for (const auto& [key, value] : *stored)
        options_.record[key] = value;
    // Showing the record may put a new bar in place of this one: what it needs is taken first.
    const auto show = options_.onEdited;
    const boost::json::object record = options_.record;
    if (show)
        show(record);
}

// ---- EditAppBar

EditAppBar::EditAppBar(const QString& title, QWidget* parent)
    : ScreenBar(parent)
{
    arrange({addBackButton([this] { goBack(); })}, new BarTitle(title.toUpper(), detailsTitleSize, this), {}, true);
}

// Lets the other constructor build the complete bar and then changes only the picture and the
// accessible name; the tap still runs goBack.
EditAppBar::EditAppBar(const QString& title, WithCloseMark, QWidget* parent)
    : EditAppBar(title, parent)
{
    closeMark_ = true;
    // The button is private to the base class and is found by its object name. The search has to
    // go below the direct children, as arrange has moved the button into a side box.
    if (auto* close = findChild<QToolButton*>(QStringLiteral("backButton"))) {
        close->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::white));
        close->setAccessibleName(QStringLiteral("Close"));
    }
}

// ---- ScheduleAppBar

ScheduleAppBar::ScheduleAppBar(Options options, QWidget* parent)
    : ScreenBar(parent)
{
    QWidget* chat = addIconButton(QStringLiteral("chatButton"), assets::icons::chat, QStringLiteral("Chat"), [this] { openChat(); });
    // The options are used only while the bar is built, so unlike the list and details bars this
    // one keeps no copy.
    arrange({addBackButton([this] { goBack(); })}, new BarTitle(options.title, scheduleTitleSize, this),
            {chat, addBellButton(options.badgeCount)}, true);
}

// Asks for the full width of its parent where it has one, so the bar spans the screen even where
// it is sized by its hint alone.
QSize ScheduleAppBar::sizeHint() const
{
    return QSize(parentWidget() ? parentWidget()->width() : ScreenBar::sizeHint().width(), barHeight);
}
