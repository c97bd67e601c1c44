/*
 * Shows the settings page and rebuilds it whole whenever something on it changes. The two entry
 * lists become row buttons, followed by logout and the version footer, and the result replaces the
 * page in the scroll area. A change in AppCubit, a locale change and the arrival of the version
 * each lead to rebuild(). A tap goes through onTap, which opens either the language sheet or the
 * page its entry makes; a language picked there goes to AppCubit, whose changed signal brings the
 * new state back to the rows.
 */
#include "modules/settings/settings_screen.h"

#include "core/detach.h"
#include "build_settings.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "generated/l10n.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/login/progress_indicator.h"
#include "modules/profile/profile_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/settings/account_parts.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace {

// Shared by all settings screens of the process. It is read when _getAppVersion resumes, so a
// source has to be set before that; an empty function brings back the application's own version.
std::function<QString()> g_versionSource;

// The first source that has an answer wins: the function set from outside, then the version given
// to QCoreApplication, then the one built in.
QString platformVersion()
{
    if (g_versionSource)
        return g_versionSource();
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QString::fromUtf8(build_settings::appVersion) : version;
}

// With no stored language the result is empty and equals no language code, so no check mark shows
// and the row arrows point right.
QString storedLang()
{
    return CacheHelper::getString(QStringLiteral("lang")).value_or(QString());
}

// A row the whole of which is one button; the parts inside let the taps through.
QPushButton* rowButton(const QString& objectName, const QString& accessibleName)
{
    auto* row = new QPushButton;
    row->setObjectName(objectName);
    row->setAccessibleName(accessibleName);
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    // A QPushButton takes its size hint from its own text and icon, not from the layout inside it,
    // so this minimum is what gives the row its room.
    row->setMinimumHeight(52);
    ui::setRole(row, "settings-row");
    return row;
}

void passTaps(QWidget* part)
{
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QLabel* heading(const QString& text)
{
    QLabel* label = ui::heading(text);
    label->setObjectName(QStringLiteral("sectionHeading"));
    label->setContentsMargins(20, 16, 20, 4);
    return label;
}

} // namespace

// ---- top bar --------------------------------------------------------------------------------------

SettingAppBar::SettingAppBar(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    // setUpPage has already done this on the settings page; the repeat does nothing there and lets
    // the bar work on its own.
    account::initResources();
    setObjectName(QStringLiteral("settingAppBar"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "account-page-bar");
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setIconSize(QSize(26, 26));
    back->setIcon(assets::tintedIcon(assets::icons::arrowLeft, ColorManager::mainColor, QSize(26, 26)));
    // Unlike account::backButton, which removes the route of its own page, this takes the top
    // route off the navigator.
    connect(back, &QToolButton::clicked, this, [this] {
        if (auto* navigator = ui::Navigator::of(this))
            navigator->pop();
    });
    row->addWidget(back);
    auto* label = new account::ElidedLabel(title.toUpper(), this);
    label->setObjectName(QStringLiteral("settingTitle"));
    label->setFont(styles::dmSansFont(22, 800));
    ui::setRole(label, "account-page-title");
    row->addWidget(label, 1);
}

// Asks for the parent's full width where there is a parent; the 50 repeats the fixed height set in
// the constructor.
QSize SettingAppBar::sizeHint() const
{
    return {parentWidget() ? parentWidget()->width() : QWidget::sizeHint().width(), 50};
}

// ---- settings screen ------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent)
{
    auto* column = account::setUpPage(this, QStringLiteral("SettingsScreen"));
    column->addWidget(new SettingAppBar(QStringLiteral("SETTINGS"), this));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);

    connect(AppCubit::get(this), &AppCubit::changed, this, &SettingsScreen::rebuild);
    // loading starts as true, so this first build shows the spinner; _getAppVersion builds again
    // once the version is known.
    rebuild();
    detach(_getAppVersion());
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setVersionSource(std::function<QString()> source)
{
    g_versionSource = std::move(source);
}

QCoro::Task<> SettingsScreen::_getAppVersion()
{
    // The screen can be closed during the wait below. platformVersion() uses no member, so it may
    // run before the check; version and loading may be written after it only.
    QPointer<SettingsScreen> self(this);
    loading = true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the platform answers on a later turn
    const QString answer = platformVersion();
    if (!self)
        co_return;
    // Both fields are set before the rebuild, which reads them to choose between the spinner and
    // the footer.
    version = answer;
    loading = false;
    rebuild();
}

// The labels are translated at the call, so the list is made anew for each rebuild and not kept.
// The targets are factories: a page comes into being when its row is tapped, not when the row is
// drawn.
QList<SettingsModel> SettingsScreen::generalSettings() const
{
    const S& s = S::of(this);
    return {
        {account::icons::user, s.account_information(), [] { return new ProfileScreen; }},
        {account::icons::logConfigurations, QStringLiteral("Logs Configurations"),
         [] { return routes::create(route::LogsConfigurationsScreen); }},
        {account::icons::translation, s.language(), {}},
    };
}

QList<SettingsModel> SettingsScreen::supportSettings() const
{
    const S& s = S::of(this);
    return {
        {account::icons::infoCircle, QStringLiteral("FAQ"), [] { return new FAQScreen; }},
        {account::icons::policy, s.refund_policy(), [] { return new RefundPolicyScreen; }},
        {account::icons::selectedFile, QStringLiteral("Logs"), [] { return routes::create(route::LogScreen); }},
    };
}

void SettingsScreen::rebuild()
{
    const S& s = S::of(this);
    // The new page is put together whole and without a parent, while the old one stays in the
    // scroll area until the swap at the end.
    auto* page = new QWidget;
    auto* column = ui::layOut<QVBoxLayout>(page, QStringLiteral("settingsPage"), "settings-page", {0, 8, 0, 16}, 0);

    auto section = [&](const QString& title, const QList<SettingsModel>& entries) {
        column->addWidget(heading(title));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Dividers stand between rows, not around them: three entries get two.
            if (i > 0)
                column->addWidget(components::myDivider());
            column->addWidget(buildSettingItem(entries[i]));
        }
    };
    section(s.general(), generalSettings());
    section(s.support(), supportSettings());

    column->addSpacing(24);
    // The fill has an alpha of 0, so the page shows through and the border and text alone carry
    // the main colour.
    auto* logout = components::defaultButton(
        [this] { AppCubit::get(this)->logout(this); }, // runs on by itself
        s.logout(),
        {.color = QColor(0, 0, 0, 0), .borderColor = ColorManager::mainColor, .isUpperCase = false, .textColor = ColorManager::mainColor});
    logout->setObjectName(QStringLiteral("logoutButton"));
    auto* logoutRow = new QHBoxLayout;
    logoutRow->setContentsMargins(20, 0, 20, 0);
    logoutRow->addWidget(logout);
    column->addLayout(logoutRow);

    column->addSpacing(16);
    if (loading) {
        auto* spinner = new ProgressIndicator(page, 28);
        spinner->setObjectName(QStringLiteral("versionLoading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        auto* footer = ui::plainLabel(QStringLiteral("v ") + version, page);
        footer->setObjectName(QStringLiteral("versionLabel"));
        footer->setAlignment(Qt::AlignCenter);
        ui::setRole(footer, "settings-version");
        column->addWidget(footer);
    }
    column->addStretch(1);

    // The old page may be handling the tap that led here: it goes once that is over.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    // setWidget deletes at once any widget the area still holds, which is why the old page is
    // taken out first. From here the area owns the new page.
    scroll_->setWidget(page);
}

QWidget* SettingsScreen::buildSettingItem(const SettingsModel& model)
{
    auto* row = rowButton(QStringLiteral("settingItem"), model.label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 10, 16, 10);
    layout->setSpacing(14);
    auto* icon = ui::plainLabel({}, row);
    icon->setPixmap(assets::tinted(model.icon, ColorManager::mainColor, QSize(24, 24)));
    icon->setFixedSize(24, 24);
    passTaps(icon);
    layout->addWidget(icon);
    auto* label = new account::ElidedLabel(model.label, row);
    label->setObjectName(QStringLiteral("settingLabel"));
    label->setFont(styles::dmSansFont(16, 500));
    ui::setRole(label, "settings-row-label");
    passTaps(label);
    layout->addWidget(label, 1);
    auto* arrow = ui::plainLabel({}, row);
    arrow->setObjectName(QStringLiteral("settingArrow"));
    // The arrow points in the reading direction of the stored language, and is chosen again on
    // each rebuild.
    const bool arabic = storedLang() == QStringLiteral("ar");
    arrow->setPixmap(
        assets::tinted(arabic ? account::icons::chevronLeft : account::icons::chevronRight, ColorManager::material::grey, QSize(20, 20)));
    arrow->setProperty("pointsLeft", arabic);
    passTaps(arrow);
    layout->addWidget(arrow);
    // The model is captured by value: the list it comes from is a temporary of rebuild() and is
    // gone long before the tap.
    connect(static_cast<QPushButton*>(row), &QPushButton::clicked, this, [this, model] { onTap(model); });
    return row;
}

void SettingsScreen::onTap(const SettingsModel& model)
{
    // The language row is known by its translated label alone. Both sides of the comparison come
    // from S::of(this), so they agree as long as the rows were rebuilt after the last switch;
    // without a match the row would do nothing, as it has no target.
    if (model.label == S::of(this).language()) {
        detach(ui::showBottomSheet(this, LangBottomSheet(languages)));
        return;
    }
    if (model.target)
        detach(components::navigateTo(this, model.target()));
}

// The sheet lies outside the scroll area, so rebuild() does not renew its rows; each row keeps its
// own check mark up to date instead.
QWidget* SettingsScreen::LangBottomSheet(const QList<LangModel>& list)
{
    auto* sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("langSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(sheet, "settings-lang-sheet");
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(4, 12, 4, 12);
    column->setSpacing(0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            column->addWidget(components::myDivider());
        column->addWidget(buildLangItem(list[i]));
    }
    return sheet;
}

QWidget* SettingsScreen::buildLangItem(const LangModel& language)
{
    // The code makes the name unique within the sheet, such as langItem_en and langItem_ar.
    auto* row = rowButton(QStringLiteral("langItem_") + language.code, language.name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(16);
    auto* code = ui::plainLabel(language.code.toUpper(), row);
    code->setFont(styles::dmSansFont(24, 700));
    ui::setRole(code, "settings-lang-code");
    code->setMinimumWidth(48);
    passTaps(code);
    layout->addWidget(code);
    auto* name = new account::ElidedLabel(language.name, row);
    name->setFont(styles::dmSansFont(16, 500));
    passTaps(name);
    layout->addWidget(name, 1);
    auto* check = ui::plainLabel({}, row);
    check->setObjectName(QStringLiteral("langCheck"));
    check->setPixmap(ui::materialPixmap(ui::MaterialIcon::CheckCircle, ColorManager::mainColor, 24, devicePixelRatioF()));
    check->setFixedSize(24, 24);
    passTaps(check);
    layout->addWidget(check);
    // The check mark follows the stored language, also after a switch made from this sheet.
    auto refresh = [check, code = language.code] { check->setVisible(storedLang() == code); };
    // Called once by hand for the state at opening; the signal reports later changes only.
    refresh();
    // The check mark is the connection's context, so the link ends when the sheet is destroyed and
    // refresh cannot reach a deleted label.
    connect(AppCubit::get(this), &AppCubit::changed, check, refresh);
    // The sheet stays open: its check mark follows the switch once the server accepts it.
    connect(static_cast<QPushButton*>(row), &QPushButton::clicked, this,
            [this, code = language.code] { AppCubit::get(this)->changeLanguageServer(code); });
    return row;
}

void SettingsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still setting the page up, when scroll_ is
    // null and rebuild() would have nowhere to put its page.
    if (event->type() == QEvent::LocaleChange && scroll_)
        rebuild();
}
