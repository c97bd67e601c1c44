/*
 * Shows the signed-in user's profile on two tabs and sends the edits made there. The constructor
 * builds the bar and both tabs first, since the wiring after them uses the widgets they create,
 * and then starts prepareData, which fills the fields from the local store. Edits leave through
 * send, which hands a ProfileUpdate to AppCubit and waits for the answer. Whether the password is
 * masked is held by AppCubit and comes back through its changed signal. Both coroutines can
 * outlast the page, so they check a QPointer to it after waiting and before they touch a member.
 */
#include "modules/profile/profile_screen.h"

#include "core/detach.h"
#include "core/json.h"
#include "generated/l10n.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/profile/delete_confirmation_dialog.h"
#include "modules/settings/account_parts.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "widgets/container/asset_image.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counted in UTF-16 units, as QString::size() does.
constexpr int kMinPasswordLength = 6;
constexpr int kFadeMs = 300;

// Accepts any text: the fields of the details tab get no check on this page.
std::optional<QString> noError(const QString&)
{
    return std::nullopt;
}

QPushButton* plainButton(const QString& text, const QString& objectName, const char* role)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(16, 600));
    ui::setRole(button, role);
    return button;
}

// The scroll area takes ownership of the content and, being resizable, stretches it to the
// viewport. A name the content already has is kept.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("profileTab") : content->objectName());
    ui::setRole(content, "profile-tab");
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// The preference and "storage/" are joined with no separator added, so the slash between them has
// to come from the preference itself. Without the preference the address is just "storage/".
ProfileScreen::ProfileScreen(QWidget* parent)
    : QWidget(parent)
    , storageUrl(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    auto* column = account::setUpPage(this, QStringLiteral("ProfileScreen"));
    column->addWidget(buildTopBar());
    pages_ = new QStackedWidget(this);
    pages_->addWidget(scrolling(buildDetailsTab()));
    pages_->addWidget(scrolling(buildSecurityTab()));
    column->addWidget(pages_, 1);
    // The tab index is used directly as the page index: 0 is the details, 1 is security. The order
    // of addTab in buildTopBar and of addWidget above must stay the same.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    // What is typed starts at the start edge, also an English value in the Arabic layout.
    const Qt::Alignment start = QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignAbsolute | Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute keeps Qt from mirroring AlignRight back to the left in a right-to-left layout.
    // The five fields exist by now because both tabs have been built.
    for (QLineEdit* edit : {nameController, emailController, phoneController, usernameController, passwordController})
        edit->setAlignment(start | Qt::AlignVCenter);

    // The signal also reports other state changes; only a change of the password visibility
    // matters here.
    connect(AppCubit::get(this), &AppCubit::changed, this, [this] {
        if (AppCubit::get(this)->is<AppStates::changePasswordVisibilityState>())
            rebuildPasswordField();
    });
    // AppCubit may already hold a changed visibility, so the field takes over the current one
    // instead of assuming it is masked.
    rebuildPasswordField();
    // Started last, because it writes into the fields and the picture slot.
    detach(prepareData());
}

ProfileScreen::~ProfileScreen() = default;

QWidget* ProfileScreen::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("profileBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(bar, "account-page-bar");
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(bar);
    top->setFixedHeight(80);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(account::backButton(this));
    auto* title = new account::ElidedLabel(S::of(this).account_information(), top);
    title->setObjectName(QStringLiteral("profileTitle"));
    title->setFont(styles::dmSansFont(22, 800));
    ui::setRole(title, "account-page-title");
    row->addWidget(title, 1);
    column->addWidget(top);

    tabs_ = new QTabBar(bar);
    tabs_->setObjectName(QStringLiteral("profileTabs"));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    tabs_->addTab(QStringLiteral("Account Details"));
    tabs_->addTab(QStringLiteral("Security"));
    tabs_->setFont(styles::dmSansFont(15, 600));
    ui::setRole(tabs_, "profile-tabs");
    column->addWidget(tabs_);
    return bar;
}

QWidget* ProfileScreen::buildDetailsTab()
{
    const S& s = S::of(this);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("detailsTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    // 1. The stored picture.
    pictureSlot_ = new QWidget(tab);
    auto* slotLayout = new QHBoxLayout(pictureSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pictureSlot_, 0, Qt::AlignHCenter);
    // Needs the slot and its layout, so it follows them. The image is still empty at this point;
    // prepareData rebuilds the picture once the stored one is known.
    rebuildPicture();

    // 2. Change and remove.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    change_ = plainButton(QStringLiteral("Change"), QStringLiteral("changePicture"), "profile-change-picture");
    remove_ = plainButton(QStringLiteral("Remove"), QStringLiteral("removePicture"), "profile-remove-picture");
    connect(change_, &QPushButton::clicked, this, [this] { AppCubit::get(this)->pickImage(this); }); // runs on by itself
    // Sends the fields as they stand, including edits not yet saved. The image is the text "null",
    // which is not the same as the empty choice that Save passes on when no picture was picked.
    // The locally stored image is blanked without waiting for the answer.
    connect(remove_, &QPushButton::clicked, this, [this] {
        send({.name = nameController->text(),
              .phone = phoneController->text(),
              .email = emailController->text(),
              .image = QStringLiteral("null")},
             {}); // runs on by itself
        detach(CacheHelper::saveData(QStringLiteral("image"), QString(), session::Work::now()));
    });
    buttons->addWidget(change_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // 3. The fields; Enter sends the one field.
    auto field = [this, column](const QString& label, components::KeyboardType type, const QString& objectName,
                                std::function<ProfileUpdate(const QString&)> update) {
        // The update function turns the text into a ProfileUpdate with a single member set, so
        // Enter in the phone field sends the phone and leaves unsaved edits in the other fields
        // alone. It is captured by copy because it has to outlive this function.
        auto* f = components::defaultFormField({
            .type = type,
            .label = label,
            .validate = noError,
            .onSubmit = [this, update](const QString& text) { send(update(text), {}); }, // runs on by itself
        });
        f->setObjectName(objectName);
        column->addWidget(f);
        return f->lineEdit();
    };
    nameController = field(s.name(), components::KeyboardType::text, QStringLiteral("nameField"),
                           [](const QString& t) { return ProfileUpdate{.name = t}; });
    emailController = field(s.email(), components::KeyboardType::text, QStringLiteral("emailField"),
                            [](const QString& t) { return ProfileUpdate{.email = t}; });
    phoneController = field(s.phone(), components::KeyboardType::number, QStringLiteral("phoneField"),
                            [](const QString& t) { return ProfileUpdate{.phone = t}; });

    // 4. Save: the fields and a chosen picture; the page closes once the server accepts them.
    column->addSpacing(12);
    // The texts are read at the click, not when the page is built. The user name is not part of
    // this update; the security tab sends it.
    detailsSave_ = components::defaultButton(
        [this] {
            send({.name = nameController->text(),
                  .phone = phoneController->text(),
                  .email = emailController->text(),
                  .image = AppCubit::get(this)->chosenImage()},
                 [this] { closePage(); }); // runs on by itself
        },
        s.save());
    detailsSave_->setObjectName(QStringLiteral("detailsSave"));
    column->addWidget(detailsSave_);
    column->addStretch(1);
    return tab;
}

QWidget* ProfileScreen::buildSecurityTab()
{
    const S& s = S::of(this);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("securityTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    // 1. The user name.
    usernameField_ = components::defaultFormField({
        .type = components::KeyboardType::text,
        .label = QStringLiteral("Username"),
        .validate = components::required(QStringLiteral("Please enter your username")),
        .onSubmit = [this](const QString& text) { send({.username = text}, {}); }, // runs on by itself
    });
    usernameField_->setObjectName(QStringLiteral("usernameField"));
    usernameController = usernameField_->lineEdit();
    column->addWidget(usernameField_);

    // 2. Reset Password: shows or hides the password section.
    resetPassword_ = new QToolButton(tab);
    resetPassword_->setObjectName(QStringLiteral("resetPassword"));
    ui::setRole(resetPassword_, "profile-reset-password");
    resetPassword_->setText(QStringLiteral("Reset Password"));
    resetPassword_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    resetPassword_->setAutoRaise(true);
    resetPassword_->setCursor(Qt::PointingHandCursor);
    resetPassword_->setIconSize(QSize(22, 22));
    // The flag is flipped inside setPasswordSectionShown, which keeps the button, the section and
    // the Save button in step with it.
    connect(resetPassword_, &QToolButton::clicked, this, [this] { setPasswordSectionShown(!showPasswordSection); });
    column->addWidget(resetPassword_, 0, Qt::AlignLeading);

    // 3. The password section.
    passwordSection_ = new QWidget(tab);
    passwordSection_->setObjectName(QStringLiteral("passwordSection"));
    auto* section = new QVBoxLayout(passwordSection_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(12);
    passwordField_ = components::defaultFormField({
        .type = components::KeyboardType::visiblePassword,
        .label = s.password(),
        .validate = [this](const QString& text) -> std::optional<QString> {
            // An empty password passes, so the form can be valid without a new one. Otherwise five
            // characters are refused and six are accepted.
            if (!text.isEmpty() && text.size() < kMinPasswordLength)
                return S::of(this).validate_password_length();
            return std::nullopt;
        },
        .onSubmit = [this](const QString& text) { send({.password = text}, {}); }, // runs on by itself
        .isPassword = true,
        .suffix = ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::mainColor),
        .suffixIconColor = ColorManager::mainColor,
        .suffixPressed =
            [this] {
                // With an empty field the icon does nothing. Otherwise AppCubit changes the
                // visibility, and its changed signal leads back to rebuildPasswordField, which
                // updates the mask and the icon.
                if (!passwordController->text().isEmpty())
                    AppCubit::get(this)->changePasswordVisibility();
            },
    });
    passwordField_->setObjectName(QStringLiteral("passwordField"));
    passwordController = passwordField_->lineEdit();
    section->addWidget(passwordField_);
    passwordSave_ = components::defaultButton(
        [this] {
            if (!validateSecurityForm())
                return;
            // Unlike the other Save buttons this one leaves the page open: an accepted change
            // clears the password and shows a notice. The callback may use the page, because send
            // runs it only while the page still exists.
            send({.name = nameController->text(), .username = usernameController->text(), .password = passwordController->text()}, [this] {
                passwordController->clear();
                ui::showSnackBar(this,
                                 {.text = QStringLiteral("Successfully!"),
                                  .background = ColorManager::material::green,
                                  .duration = std::chrono::seconds(4)});
            }); // runs on by itself
        },
        s.save());
    passwordSave_->setObjectName(QStringLiteral("passwordSave"));
    section->addWidget(passwordSave_);
    // setPasswordSectionShown casts the section's effect back to this type and animates its
    // opacity, so the effect must not be replaced by another kind. It starts at 0 to match the
    // hidden section.
    auto* fade = new QGraphicsOpacityEffect(passwordSection_);
    fade->setOpacity(0.0);
    passwordSection_->setGraphicsEffect(fade);
    passwordSection_->setVisible(false);
    column->addWidget(passwordSection_);

    // 4. Save while the section is hidden: the chosen picture, else name and user name.
    securitySave_ = components::defaultButton(
        [this] {
            // A chosen picture takes precedence: it is sent without the name, and the form check
            // further down is skipped.
            if (const auto chosen = AppCubit::get(this)->chosenImage()) {
                // The picture, and the user name typed beside it when it is valid.
                ProfileUpdate update{.image = *chosen};
                // An invalid user name does not hold back the picture; it is just left out of the
                // update.
                if (usernameField_->validate())
                    update.username = usernameController->text();
                send(std::move(update), [this] { closePage(); }); // runs on by itself
                return;
            }
            // With no picture chosen and an invalid user name, nothing is sent and the page
            // closes.
            if (!validateSecurityForm()) {
                closePage();
                return;
            }
            send({.name = nameController->text(), .username = usernameController->text()}, [this] { closePage(); });
        },
        s.save());
    securitySave_->setObjectName(QStringLiteral("securitySave"));
    column->addWidget(securitySave_);

    // 5. Account deletion.
    column->addSpacing(24);
    auto* title = new QLabel(s.delete_account(), tab);
    title->setObjectName(QStringLiteral("deleteTitle"));
    title->setFont(styles::dmSansFont(18, 700));
    column->addWidget(title);
    auto* warning = new QLabel(s.delete_account_warning_message(), tab);
    warning->setWordWrap(true);
    ui::setRole(warning, "profile-hint");
    column->addWidget(warning);
    // Only opens the confirmation; the deletion itself is started there. The fill is fully
    // transparent, so just the border and the text carry the warning colour.
    deleteAccount_ = components::defaultButton([this] { constants::showDeleteConfirmationDialog(this); }, s.delete_account(),
                                               {.color = QColor(0, 0, 0, 0),
                                                .borderColor = ColorManager::warningColor,
                                                .isUpperCase = false,
                                                .textColor = ColorManager::warningColor});
    deleteAccount_->setObjectName(QStringLiteral("deleteAccount"));
    column->addWidget(deleteAccount_);
    column->addStretch(1);

    // Puts the button and the section into the closed state. It has to come after securitySave_
    // and the section's effect are created, since it uses both.
    setPasswordSectionShown(false);
    return tab;
}

QCoro::Task<> ProfileScreen::prepareData()
{
    // The page can be closed while the store is being read.
    QPointer<ProfileScreen> self(this);
    const auto stored = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self)
        co_return;
    // When nothing is stored, or it is not an object, the reference below needs an object that
    // lasts; this empty one makes every text empty. Otherwise the reference points into the stored
    // value, which lives as long as the coroutine.
    static const boost::json::object none;
    const boost::json::object& user = stored && stored->is_object() ? stored->get_object() : none;
    const auto text = [&user](const char* key) { return json::string(user, key).value_or(QString()); };
    image = text("image");
    nameController->setText(text("name"));
    usernameController->setText(text("username"));
    phoneController->setText(text("phone"));
    emailController->setText(text("email"));
    // Reads image, so it must follow the assignment above.
    rebuildPicture();
    emit prepared();
}

bool ProfileScreen::validateSecurityForm()
{
    bool valid = usernameField_->validate();
    // The password's validator stands on the left of && so that it runs even when the user name
    // has already failed. While the section is closed the password is not checked at all.
    if (showPasswordSection)
        valid = passwordField_->validate() && valid;
    return valid;
}

// Switches the password section and what depends on it: open means a grey icon and a struck-out
// label, closed means a red icon and a plain label.
void ProfileScreen::setPasswordSectionShown(bool shown)
{
    showPasswordSection = shown;
    const QColor color = shown ? ColorManager::material::grey : ColorManager::material::red;
    resetPassword_->setIcon(assets::tintedIcon(account::icons::lockReset, color, QSize(22, 22)));
    QFont font = styles::dmSansFont(15, 600);
    font.setStrikeOut(shown);
    resetPassword_->setFont(font);
    ui::setState(resetPassword_, "open", shown);
    // Just one Save is offered at a time: this one while the section is closed, the one inside the
    // section while it is open.
    securitySave_->setVisible(!shown);

    auto* fade = static_cast<QGraphicsOpacityEffect*>(passwordSection_->graphicsEffect());
    auto* animation = new QPropertyAnimation(fade, "opacity", passwordSection_);
    animation->setDuration(kFadeMs);
    // Starts from the present opacity rather than from 0 or 1, so a click in the middle of a fade
    // causes no jump. Closing at 0.4 runs from 0.4 to 0, still over the full 300 ms.
    animation->setStartValue(fade->opacity());
    animation->setEndValue(shown ? 1.0 : 0.0);
    animation->setEasingCurve(shown ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    if (shown) {
        // Made visible before the fade, or there would be nothing to see fading in. When closing
        // it is the other way round: the section is hidden after the fade has ended.
        passwordSection_->setVisible(true);
    } else {
        connect(animation, &QPropertyAnimation::finished, passwordSection_, [this] {
            // The section may have been opened again during the fade, and then it must stay
            // visible.
            if (!showPasswordSection)
                passwordSection_->setVisible(false);
        });
    }
    // Each call makes a new animation, which deletes itself when it stops; if the section goes
    // first, it deletes the animation as its child.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Sets the mask and the icon from the state in AppCubit instead of flipping them, so calling it
// again changes nothing.
void ProfileScreen::rebuildPasswordField()
{
    const bool hidden = AppCubit::get(this)->passwordHidden();
    passwordField_->setPassword(hidden);
    passwordField_->setSuffixIcon(
        ui::materialIcon(hidden ? ui::MaterialIcon::Visibility : ui::MaterialIcon::VisibilityOff, ColorManager::mainColor));
}

// Replaces the picture widget with a new one for the current image. The old one is deleted later
// by the event loop, so a pointer taken from picture() must not be kept across a rebuild.
void ProfileScreen::rebuildPicture()
{
    if (picture_)
        picture_->deleteLater();
    // Without an image the address stays empty, because storageUrl alone names no picture. An
    // image "a/7.png" gives storageUrl followed by "a/7.png".
    picture_ = new account::NetworkImage(image.isEmpty() ? QString() : storageUrl + image, account::NetworkImage::Shape::Circle,
                                         QSize(100, 100), pictureSlot_);
    picture_->setObjectName(QStringLiteral("profilePicture"));
    pictureSlot_->layout()->addWidget(picture_);
}

// Both parameters are taken by value, so they live in the coroutine and survive the callers, which
// do not wait for it.
QCoro::Task<> ProfileScreen::send(ProfileUpdate update, std::function<void()> then)
{
    QPointer<ProfileScreen> self(this);
    // A refusal is told however the screen is left meanwhile (nothing after sign-out).
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const ProfileUpdateResult result = co_await AppCubit::get(this)->updateUserData(std::move(update));
    // Comes before the check of the page, so a refusal is shown even if the page is gone. That is
    // why the owner of the notice was taken before the wait. A refusal without a message shows
    // nothing.
    if (!result.accepted && !result.message.isEmpty())
        ui::showSnackBar(startedBy,
                         {.text = result.message, .background = ColorManager::material::red, .duration = std::chrono::seconds(4)});
    if (!self)
        co_return;
    // The callbacks use the page, so they run only after the check above. Enter in a field passes
    // an empty one, and then an acceptance changes nothing on the page. The call comes last
    // because it may close the page.
    if (result.accepted && then)
        then();
}

void ProfileScreen::closePage()
{
    // Asks for the route of this very page, since another may have been opened on top while the
    // server was answering. Without a navigator nothing happens.
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this);
}
