/*
 * Builds the small widgets and helpers that screens share: navigation calls, a painted button, a
 * labelled text field with validation, a divider, toasts and two notices for a busy server. Most
 * factories return a widget without a parent, which the caller has to place in a layout or delete.
 * The look is split in two: code here sets object names, roles and states, and the application's
 * style sheet picks its rules by them. A form is checked through validateForm(), which runs
 * validate() on its fields; each field then shows its own message and updates its states through
 * restyle().
 */
#include "shared/components/components.h"

#include "core/logging.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/accessibility.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/toast.h"
#include "ui/text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace components {

namespace {

// The navigator above context; none, with the screen deleted and a warning written, when there is none.
ui::Navigator* navigatorFor(const QWidget* context, QWidget* screen, const char* caller)
{
    // The caller hands over the screen in either case: it goes to the navigator, or it is deleted
    // here. After a null result the screen pointer is dangling, so both callers return at once.
    ui::Navigator* navigator = ui::Navigator::of(context);
    if (!navigator) {
        qCWarning(lcUi).nospace() << caller << ": no navigator above " << context;
        delete screen;
    }
    return navigator;
}

} // namespace

// Finishes with the value the navigator's push gives back, or with an invalid QVariant when there
// was no navigator.
QCoro::Task<QVariant> navigateTo(const QWidget* context, QWidget* screen)
{
    ui::Navigator* navigator = navigatorFor(context, screen, "navigateTo");
    if (!navigator)
        co_return QVariant();
    co_return co_await navigator->push(screen);
}

// Works like navigateTo, but the new screen replaces the navigator's existing ones instead of
// lying on top of them.
QCoro::Task<QVariant> navigateAndFinish(const QWidget* context, QWidget* screen)
{
    ui::Navigator* navigator = navigatorFor(context, screen, "navigateAndFinish");
    if (!navigator)
        co_return QVariant();
    co_return co_await navigator->pushAndRemoveAll(screen);
}

namespace {

// Declared ahead because DefaultButton uses it before its definition below.
QColor overlay(const QColor& color, int amount);

// A filled button whose label is cut with an ellipsis when it does not fit. Its colours are the caller's
// own, so it paints its ground and border itself; the sheet gives it only its metrics.
class DefaultButton : public QPushButton {
public:
    DefaultButton(const QString& label, const QColor& textColor, int radius, const QColor& fill, const QColor& border)
        : QPushButton(label)
        , textColor_(textColor)
        , radius_(radius)
        , fill_(fill)
        , border_(border)
    {
        // The hover shade is painted in this class, so Qt has to repaint the button when the
        // pointer enters or leaves it.
        setAttribute(Qt::WA_Hover);
    }

    // The button may shrink to a square, narrower than its label: at a height of 48 the smallest
    // width is 48. The label is then cut in paintEvent instead of forcing the layout wider.
    QSize minimumSizeHint() const override { return QSize(height(), QPushButton::minimumSizeHint().height()); }

protected:
    // Paints ground, label and focus ring without calling the base class, so an icon set on the
    // button would not appear.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        paintGround(&painter, option);
        // The label keeps 12 pixels free on each side: a button 200 wide leaves 176 for the text
        // before it is cut.
        const QRect area = rect().adjusted(12, 0, -12, 0);
        painter.setFont(font());
        ui::useTextDirection(&painter, text());
        // A disabled label keeps its colour at an alpha of 97 out of 255, about 38 percent.
        painter.setPen(isEnabled() ? textColor_ : QColor(textColor_.red(), textColor_.green(), textColor_.blue(), 97));
        painter.drawText(area, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(textColor_.red(), textColor_.green(), textColor_.blue(), 150), 1.5));
            painter.setBrush(Qt::NoBrush);
            // The ring lies 5 pixels inside the edge, so its radius is 5 smaller to keep the
            // corners parallel: 24 gives 19, and 3 gives 0 rather than a negative radius.
            const qreal r = std::max(0, radius_ - 5);
            painter.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), r, r);
        }
    }

private:
    // The ground darkens while hovered and more while pressed; the 3-pixel border lies over it.
    void paintGround(QPainter* painter, const QStyleOptionButton& option) const
    {
        // A pressed button usually has the pointer over it as well, so pressed is tested first
        // below; otherwise the lighter hover shade would win.
        const bool pressed = option.state & QStyle::State_Sunken;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QColor ground = pressed ? overlay(fill_, 20) : hovered ? overlay(fill_, 8) : fill_;
        // paintEvent goes on with the same painter, so the pen, brush and antialiasing set here
        // must be undone at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ground);
        // Both run along the middle of the border, as the sheet's border and ground did.
        const QRectF middle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        // The radius is measured at the middle of the 3-pixel line: for 24 it is 22.5, which puts
        // the outer edge of the border back at 24.
        const qreal r = std::max(0.0, radius_ - 1.5);
        painter->drawRoundedRect(middle, r, r);
        if (border_.alpha() > 0) {
            painter->setPen(QPen(border_, 3));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(middle, r, r);
        }
        painter->restore();
    }

    QColor textColor_;
    int radius_;
    QColor fill_;
    QColor border_;
};

// Darkens a colour by half the amount in percent: 20 calls darker(110), and 8 calls darker(104).
QColor overlay(const QColor& color, int amount)
{
    // darker() keeps the alpha, so a fully transparent fill would stay invisible. It gets a thin
    // black veil with the amount as its alpha instead.
    if (color.alpha() == 0)
        return QColor(0, 0, 0, amount);
    return color.darker(100 + amount / 2);
}

// Recolours an icon to one colour. SourceIn keeps the alpha of the pixels already there and
// replaces their colour, so the shape stays and its own colours are lost. An icon that yields no
// pixmap comes back unchanged.
QIcon tinted(const QIcon& icon, const QColor& color)
{
    QPixmap pixmap = icon.pixmap(QSize(48, 48));
    if (pixmap.isNull())
        return icon;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QLabel* iconLabel(ui::MaterialIcon icon, const QColor& color, int size, QWidget* parent)
{
    auto* label = ui::plainLabel({}, parent);
    // Without a parent there is no screen to ask for its pixel ratio, so the pixmap is drawn at
    // twice the size to stay sharp.
    label->setPixmap(ui::materialPixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 2.0));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

QPushButton* defaultButton(std::function<void()> function, const QString& text, DefaultButtonOptions options)
{
    // The changed text is also used as the accessible name, so a screen reader gets the same label
    // as the eye.
    const QString label = options.isUpperCase ? text.toUpper() : text;
    // A radius beyond half the height is cut to a half circle: a height of 50 limits 40 to 25. The
    // height must not be negative, because clamp needs a lower bound that is not above the upper
    // one.
    const int radius = std::clamp(options.radius, 0, options.height / 2);
    auto* button = new DefaultButton(label, options.textColor, radius, options.color, options.borderColor);
    button->setObjectName(QStringLiteral("defaultButton"));
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(options.fontSize, options.textFontWeight));
    button->setFixedHeight(options.height);
    // When weight is set it is the button's fixed width in pixels; without it the button takes the
    // width its layout offers.
    if (options.weight)
        button->setFixedWidth(*options.weight);
    else
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::setRole(button, "default-button");
    // The callback is moved into the connection and lives as long as the button. An empty one
    // makes a press do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [function = std::move(function)] {
        if (function)
            function();
    });
    return button;
}

// Makes a validator that fails only on an empty text; a single space passes. The message is copied
// into the validator, so the caller's string need not outlive it.
Validator required(QString message)
{
    return [message](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return message;
        return std::nullopt;
    };
}

// Stacks a box over an error line. The box holds, from the start edge, an optional prefix, the
// label above the line edit, and the suffix button. The connections read options_ when they fire,
// not copies taken here.
DefaultFormField::DefaultFormField(DefaultFormFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("defaultFormField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("defaultFormFieldBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(box, "form-field-box");
    // The border kind is fixed here, while restyle() changes the focused and failed states on the
    // same box.
    ui::setState(box, "border",
                 QString::fromLatin1(options_.border == InputBorder::underline     ? "underline"
                                         : options_.border == InputBorder::outline ? "outline"
                                                                                   : "none"));
    auto* row = new QHBoxLayout(box);
    // Spacer items rather than margins: box layouts mirror their items in right-to-left layouts.
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(0);
    row->addSpacing(12);
    if (options_.prefixWidget) {
        row->addWidget(options_.prefixWidget, 0, Qt::AlignVCenter);
        // The box becomes the prefix widget's parent and deletes it together with the field.
        options_.prefixWidget->setParent(box);
        row->addSpacing(8);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    label_ = ui::plainLabel(options_.label, box);
    label_->setObjectName(QStringLiteral("defaultFormFieldLabel"));
    ui::setRole(label_, "form-field-label");
    label_->setFont(styles::dmSansFont(15, options_.labelFontWeight));
    ui::alignToStart(label_);
    texts->addWidget(label_);
    edit_ = new QLineEdit(box);
    edit_->setObjectName(QStringLiteral("defaultFormFieldEdit"));
    ui::setRole(edit_, "form-field-edit");
    edit_->setFont(styles::dmSansFont(15, options_.textFontWeight));
    edit_->setAccessibleName(options_.label);
    edit_->setEchoMode(options_.isPassword ? QLineEdit::Password : QLineEdit::Normal);
    // These are hints for on-screen keyboards and input methods. They do not filter the text, so a
    // number field still needs a validator.
    switch (options_.type) {
    case KeyboardType::emailAddress:
        edit_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        break;
    case KeyboardType::number:
        edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
    case KeyboardType::phone:
        edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case KeyboardType::url:
        edit_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        break;
    case KeyboardType::visiblePassword:
        edit_->setInputMethodHints(Qt::ImhNoPredictiveText);
        break;
    case KeyboardType::text:
        break;
    }
    texts->addWidget(edit_);
    row->addLayout(texts, 1);
    suffix_ = new QToolButton(box);
    suffix_->setObjectName(QStringLiteral("defaultFormFieldSuffix"));
    suffix_->setIconSize(QSize(24, 24));
    suffix_->setCursor(Qt::PointingHandCursor);
    row->addSpacing(8);
    row->addWidget(suffix_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    setSuffixIcon(options_.suffix);
    // Remembered apart from isPassword, which setPassword() switches: once the password is shown,
    // the field must still count as a password field to be given the "Hide password" name.
    passwordField_ = options_.isPassword || options_.type == KeyboardType::visiblePassword;
    nameSuffix();
    connect(suffix_, &QToolButton::clicked, this, [this] {
        if (options_.suffixPressed)
            options_.suffixPressed();
    });
    column->addWidget(box);

    error_ = ui::plainLabel({}, this);
    error_->setTextFormat(Qt::PlainText);
    error_->setObjectName(QStringLiteral("defaultFormFieldError"));
    ui::setRole(error_, "form-field-error");
    error_->setFont(styles::dmSansFont(12));
    error_->setWordWrap(true);
    ui::alignToStart(error_);
    // The hidden flag of this label doubles as the record of whether the last check failed;
    // errorText() and restyle() both read it.
    error_->hide();
    auto* errorRow = new QHBoxLayout;
    errorRow->addSpacing(12); // in line with the text above it
    errorRow->addWidget(error_, 1);
    column->addLayout(errorRow);

    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (options_.onSubmit)
            options_.onSubmit(edit_->text());
    });
    // Focus events go to the line edit and not to this widget, so a filter is needed to notice
    // them.
    edit_->installEventFilter(this);
    // Comes last because it reads the edit, the label and the error line, which must all exist.
    restyle();
}

DefaultFormField::~DefaultFormField() = default;

QString DefaultFormField::text() const
{
    return edit_->text();
}

void DefaultFormField::setLabel(const QString& label)
{
    options_.label = label;
    label_->setText(label);
    edit_->setAccessibleName(label);
}

// Does not check the new text: an error already shown stays until the next validate().
void DefaultFormField::setText(const QString& text)
{
    edit_->setText(text);
}

// Runs the validator and shows its result. Without a validator the field passes and an old error
// is cleared. Whether a message exists decides, not its wording, so an empty message still counts
// as a failure.
bool DefaultFormField::validate()
{
    std::optional<QString> message;
    if (options_.validate)
        message = options_.validate(edit_->text());
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
    ui::a11y::setFieldError(edit_, message.value_or(QString()));
    // Must follow setVisible(), because the failed state is taken from the error line's hidden
    // flag.
    restyle();
    return !message.has_value();
}

QString DefaultFormField::errorText() const
{
    // isHidden() tells whether the label itself was hidden, so the answer is right even while the
    // whole form is not on screen; isVisible() would be false then.
    return error_->isHidden() ? QString() : error_->text();
}

void DefaultFormField::setPassword(bool obscured)
{
    options_.isPassword = obscured;
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    nameSuffix();
}

// The name tells what a press will do, not the present state: an obscured password gives "Show
// password". Other fields are left without a name from here.
void DefaultFormField::nameSuffix()
{
    // The suffix of a password field shows or hides the password.
    if (passwordField_)
        suffix_->setAccessibleName(options_.isPassword ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

// A null icon hides the button; any other is recoloured to the field's suffix colour before it is
// shown.
void DefaultFormField::setSuffixIcon(const QIcon& icon)
{
    options_.suffix = icon;
    suffix_->setVisible(!icon.isNull());
    if (!icon.isNull())
        suffix_->setIcon(tinted(icon, options_.suffixIconColor));
}

bool DefaultFormField::eventFilter(QObject* watched, QEvent* event)
{
    // Qt moves the focus before it sends these events, so hasFocus() in restyle() already gives
    // the new state. The event is then passed on, and the line edit still handles it.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        restyle();
    return QWidget::eventFilter(watched, event);
}

void DefaultFormField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Enabling the field sends this event a second time; isEnabled() is then true, which ends the
    // recursion.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setEnabled(true); // the field is always enabled
}

void DefaultFormField::restyle()
{
    const bool focused = edit_->hasFocus();
    const bool failed = !error_->isHidden();
    // The box is not kept as a member; it is reached as the line edit's parent.
    for (QWidget* part : {edit_->parentWidget(), static_cast<QWidget*>(label_)}) {
        ui::setState(part, "focused", focused);
        ui::setState(part, "failed", failed);
    }
    // The sheet holds the usual colours; colours a caller picks beyond them can be anything, so only such a
    // field keeps a sheet of its own (set once, the states above still choose the line's width and colour).
    const bool ownColours = options_.textColor != ColorManager::black || options_.enabledBorderColor != ColorManager::gray ||
        options_.fillColor.alpha() != 0;
    // The border rule covers only a field that is neither focused nor failed, so the caller's
    // colour does not hide the focus and error colours. The empty-sheet test keeps later calls
    // from setting the same sheet again.
    if (ownColours && styleSheet().isEmpty())
        setStyleSheet(QStringLiteral("#defaultFormFieldBox { background: %1; }"
                                     "#defaultFormFieldBox[focused=\"false\"][failed=\"false\"] { border-color: %2; }"
                                     "#defaultFormFieldEdit { color: %3; }")
                          .arg(styles::css(options_.fillColor), styles::css(options_.enabledBorderColor), styles::css(options_.textColor)));
}

DefaultFormField* defaultFormField(DefaultFormFieldOptions options)
{
    return new DefaultFormField(std::move(options));
}

// Checks the form's fields at any depth. No form, or a form without such fields, counts as valid.
bool validateForm(QWidget* form)
{
    if (!form)
        return true;
    bool valid = true;
    // validate() stands before "&& valid" on purpose: the other way round, the first failure would
    // skip the remaining fields, and their messages would not appear.
    for (auto* field : form->findChildren<DefaultFormField*>())
        valid = field->validate() && valid;
    return valid;
}

// A line one pixel high, set in by 20 pixels at the start edge only and running to the other end.
QWidget* myDivider()
{
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("myDivider"));
    divider->setFixedHeight(1);
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(divider);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(20); // the start edge: box layouts mirror their items in right-to-left layouts
    auto* line = new QWidget(divider);
    line->setObjectName(QStringLiteral("myDividerLine"));
    line->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(line, "divider-line");
    layout->addWidget(line);
    return divider;
}

// Any state other than SUCCESS gives red.
QColor chooseToastColor(ToastStates state)
{
    return state == ToastStates::SUCCESS ? ColorManager::material::green : ColorManager::material::red;
}

void displayToast(const QString& text, ToastStates state)
{
    ui::showToast(text, ui::ToastStyle{chooseToastColor(state), ColorManager::mainColorDark, 16, std::chrono::seconds(5)});
}

namespace {
// Shared by the full page and the small notice below, so that both say the same.
constexpr auto kBusyTitle = "Sorry, The server is busy";
constexpr auto kBusyBody = "Please try again later few minutes.";
} // namespace

// Builds a full page with a centred card between 420 and 560 pixels wide. The context is used only
// to find the navigator when the button is pressed.
QWidget* rateLimitDialog(const QWidget* context)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("rateLimitDialog"));
    page->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(page, "rate-limit-page");
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(40, 24, 40, 24);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("rateLimitCard"));
    ui::setRole(card, "rate-limit-card");
    card->setMinimumWidth(420);
    card->setMaximumWidth(560);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(iconLabel(ui::MaterialIcon::WarningRounded, ColorManager::material::orange, 28, card));
    auto* title = ui::plainLabel(QString::fromUtf8(kBusyTitle), card);
    title->setObjectName(QStringLiteral("rateLimitTitle"));
    title->setFont(styles::dmSerifFont(18, 700));
    title->setWordWrap(true);
    ui::alignToStart(title);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* body = ui::plainLabel(QString::fromUtf8(kBusyBody), card);
    body->setObjectName(QStringLiteral("rateLimitBody"));
    body->setFont(styles::dmSerifFont(16));
    body->setWordWrap(true);
    ui::alignToStart(body);
    column->addWidget(body);

    auto* back = new QPushButton(QStringLiteral("Back to Dashboard"), card);
    back->setObjectName(QStringLiteral("backToDashboard"));
    back->setIcon(ui::materialIcon(ui::MaterialIcon::Home, ColorManager::white));
    back->setIconSize(QSize(18, 18));
    back->setFont(styles::dmSansFont(14, 500));
    back->setCursor(Qt::PointingHandCursor);
    ui::setRole(back, "rate-limit-back");
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(back);
    column->addLayout(actions);

    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // The context widget may be gone by the time of the press, so it is held in a QPointer, and
    // the page itself serves when it is null. With no navigator found, the press does nothing.
    QObject::connect(back, &QPushButton::clicked, page, [page, context = QPointer<const QWidget>(context)] {
        if (ui::Navigator* navigator = ui::Navigator::of(context ? context.data() : page))
            navigator->popUntilFirst();
    });
    return page;
}

// The compact form of the same message, in one row and without a button, for use inside another
// screen's content.
QWidget* rateLimitDialogForCustomerDetails()
{
    auto* notice = new QWidget;
    notice->setObjectName(QStringLiteral("rateLimitNotice"));
    auto* outer = new QHBoxLayout(notice);
    outer->setContentsMargins(16, 8, 16, 8);
    // This stretch and the one at the end share the free width equally, which keeps icon and texts
    // in the middle.
    outer->addStretch(1);
    outer->addWidget(iconLabel(ui::MaterialIcon::WarningRounded, ColorManager::material::orange, 24, notice));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = ui::plainLabel(QString::fromUtf8(kBusyTitle), notice);
    title->setFont(styles::dmSansFont(10, 600));
    ui::alignToStart(title);
    auto* body = ui::plainLabel(QString::fromUtf8(kBusyBody), notice);
    body->setFont(styles::dmSansFont(8));
    ui::alignToStart(body);
    ui::setRole(body, "notice-body");
    texts->addWidget(title);
    texts->addWidget(body);
    outer->addLayout(texts);
    outer->addStretch(1);
    return notice;
}

} // namespace components
