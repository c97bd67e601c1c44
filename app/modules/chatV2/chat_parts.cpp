/*
 * Builds the small widgets and effects that the chat screens share, on top of the ui helpers.
 * confirm() is a coroutine: it opens a dialog, suspends until the popup answers and turns that
 * answer into a bool. backButton() is bound to a screen, and barRow() places one in a bar of fixed
 * height. ElidedLabel keeps its text apart from what it paints and cuts it anew on each resize.
 * FadeIn drives an opacity effect with one animation, and both cover() and start() first give the
 * target a fresh transparent effect.
 */
#include "modules/chatV2/chat_parts.h"

#include "core/server_text.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/direction.h"
#include "ui/message_bar.h"
#include "ui/text.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace chat {

// The strings are taken by value because a coroutine copies its parameters into its frame;
// references could dangle once it suspends.
QCoro::Task<bool> confirm(const QWidget* context, QString objectName, QString title, QString text, QString confirmText)
{
    auto* dialog = new ui::AlertDialog;
    dialog->setObjectName(objectName);
    dialog->setTitle(title);
    auto* content = ui::plainLabel(text);
    content->setWordWrap(true);
    content->setFont(styles::dmSansFont(15));
    dialog->setContent(content);
    const auto button = [](const QString& label, const char* role) {
        auto* b = new QPushButton(label);
        b->setObjectName(label);
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setFont(styles::dmSansFont(14, 600));
        ui::setRole(b, role);
        return b;
    };
    auto* cancel = button(QStringLiteral("Cancel"), "chat-dialog-cancel");
    auto* accept = button(confirmText, "chat-dialog-danger");
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog, false); });
    QObject::connect(accept, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog, true); });
    dialog->addAction(cancel);
    dialog->addAction(accept);
    auto shown = ui::showDialog(context, dialog);
    const QVariant answer = co_await shown;
    // An invalid QVariant converts to false, so a popup that ends without a value counts as not
    // confirmed.
    co_return answer.toBool();
}

void showSnackBar(const QWidget* context, const QString& text, const QColor& background, const QIcon& icon)
{
    ui::showSnackBar(context, ui::SnackBar{.text = text, .icon = icon, .background = background, .floating = true, .rounded = true});
}

QToolButton* backButton(QWidget* screen, QWidget* parent, const QString& objectName)
{
    auto* back = new QToolButton(parent);
    back->setObjectName(objectName);
    back->setAccessibleName(QStringLiteral("Back"));
    QPixmap arrow = ui::materialPixmap(ui::MaterialIcon::ArrowBack, ColorManager::white, 48);
    // Scaling x by -1 mirrors the arrow for right-to-left. The direction is read once, here, so a
    // later change does not turn an existing button.
    if (screen->layoutDirection() == Qt::RightToLeft)
        arrow = arrow.transformed(QTransform::fromScale(-1, 1));
    back->setIcon(QIcon(arrow));
    back->setIconSize(QSize(24, 24));
    back->setFixedSize(48, 48);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // The screen is the connection's context object, so the handler goes when the screen does.
    // When no navigator is found, a click does nothing.
    QObject::connect(back, &QToolButton::clicked, screen, [screen] {
        if (ui::Navigator* navigator = ui::Navigator::of(screen))
            navigator->removeRouteOf(screen);
    });
    return back;
}

QHBoxLayout* barRow(QWidget* screen, QWidget* bar, const QString& objectName, const QString& backName)
{
    bar->setObjectName(objectName);
    bar->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(bar, "chat-app-bar");
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(backButton(screen, bar, backName));
    return row;
}

ElidedLabel::ElidedLabel(QString text, QWidget* parent)
    : QLabel(parent)
    , full_(servertext::cut(text, ui::oneLineLimit)) // more than one line can show is never kept
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QLabel::setText(full_);
    setAccessibleName(full_);
    ui::alignToStart(this);
}

void ElidedLabel::setFullText(const QString& text)
{
    full_ = servertext::cut(text, ui::oneLineLimit);
    // The accessible name carries the whole kept text, since the painted text may end in an
    // ellipsis.
    setAccessibleName(full_);
    elide();
}

// A minimum width of 0 lets a layout squeeze the label below its text; with QLabel's own hint the
// text would hold its width and not be cut.
QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Without contents margins, a label 100 wide with a margin of 2 leaves 96 for the text. With
    // no room yet, as before a layout, the text stays whole.
    const int room = contentsRect().width() - 2 * margin();
    QLabel::setText(room > 0 ? fontMetrics().elidedText(full_, Qt::ElideRight, room) : full_);
}

FadeIn::FadeIn(int milliseconds, QEasingCurve curve, QObject* parent)
    : QObject(parent)
    , animation_(new QVariantAnimation(this))
{
    animation_->setDuration(milliseconds);
    animation_->setEasingCurve(curve);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (effect_)
            effect_->setOpacity(value.toReal());
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        if (target_)
            target_->setGraphicsEffect(nullptr);
        effect_ = nullptr;
    });
}

void FadeIn::setTransparent(QWidget* target)
{
    target_ = target;
    effect_ = new QGraphicsOpacityEffect(target);
    effect_->setOpacity(0);
    // The widget owns its effect and deletes the one it had before, which is why effect_ is a
    // QPointer.
    target->setGraphicsEffect(effect_);
}

void FadeIn::cover(QWidget* target)
{
    // stop() does not emit finished, so the effect is not dropped and the target stays transparent
    // until start().
    animation_->stop();
    setTransparent(target);
}

void FadeIn::start(QWidget* target)
{
    setTransparent(target);
    animation_->start();
}

} // namespace chat
