/*
 * Builds a page of three setting cards and keeps it in step with the stored log settings. The
 * fields autoClean_, retentionDays_ and maxFileSizeMB_ hold the state: input handlers write a
 * field and then store it, and rebuild() copies the fields into the controls. The constructor
 * first shows the fields' starting values, then _loadSettings() replaces them and calls rebuild()
 * again. Filling the controls from code must not look like input, or loading would write the
 * settings back; the switch has its signals blocked for this, and the boxes listen only to
 * activated.
 */
#include "modules/logs/logs_configurations_screen.h"

#include "core/detach.h"
#include "core/json.h"
#include "modules/home/home_values.h"
#include "modules/notification/notification_drawer.h"
#include "shared/local/app_logger.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// An on-off switch: a rounded track with a round thumb, the main colour when on, grey when off.
class SwitchButton : public QAbstractButton {
public:
    explicit SwitchButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        // Being checkable lets QAbstractButton handle clicks and the Space key and emit toggled;
        // this class only adds the painting.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return QSize(52, 32); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At the hinted size of 52 by 32 the track is 44 by 18 with end radius 9, and the thumb is
        // 24 across, so it stands out 3 above and below the track.
        const QRectF track = QRectF(rect()).adjusted(4, 7, -4, -7);
        QColor trackColour = isChecked() ? ColorManager::mainColor : ColorManager::material::grey;
        trackColour.setAlpha(isChecked() ? 255 : 140);
        painter.setPen(Qt::NoPen);
        painter.setBrush(trackColour);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal diameter = height() - 8.0;
        // The comparison swaps the ends for right-to-left layouts: on is at the right in
        // left-to-right and at the left in right-to-left. At width 52 the thumb starts at x 26 or
        // at x 2.
        const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
        const QRectF thumb(atEnd ? width() - diameter - 2 : 2, 4, diameter, diameter);
        painter.setBrush(isChecked() ? ColorManager::white : ColorManager::material::grey200);
        painter.drawEllipse(thumb);
        // The ring's 2-pixel line is centred one pixel outside the thumb, so with the thumb at x 2
        // it covers x 0 to 2 and just fits into the widget.
        if (hasFocus()) {
            painter.setPen(QPen(ColorManager::mainColorWhite, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(thumb.adjusted(-1, -1, 1, 1));
        }
    }
};

QWidget* card(QWidget* parent)
{
    auto* box = new QWidget(parent);
    // The cards share this object name, so it does not identify a single one.
    box->setObjectName(QStringLiteral("settingCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(box, "log-setting-card");
    return box;
}

QComboBox* choiceBox(const QList<int>& choices, const QString& unit, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // The number is kept as item data beside the text, "7 days" with 7. Handlers and rebuild() use
    // only the data, so the unit can be reworded without affecting stored values.
    for (int choice : choices)
        box->addItem(QString::number(choice) + unit, choice);
    box->setFont(styles::dmSansFont(15));
    box->setCursor(Qt::PointingHandCursor);
    ui::setRole(box, "log-choice");
    return box;
}

// A labelled drop-down box on its own card.
QWidget* dropDownCard(const QString& label, QComboBox* box, QWidget* parent)
{
    QWidget* holder = card(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(4);
    auto* caption = ui::plainLabel(label, holder);
    caption->setFont(styles::dmSansFont(13));
    ui::setRole(caption, "log-setting-hint");
    caption->setBuddy(box);
    ui::alignToStart(caption);
    // The box arrives with another parent and now belongs to the card, so hiding the card hides
    // caption and box together.
    box->setParent(holder);
    box->setAccessibleName(label);
    column->addWidget(caption);
    column->addWidget(box);
    return holder;
}

// The stored integer when it is one of the choices, else the default.
int storedChoice(const std::optional<boost::json::value>& stored, const QList<int>& choices, int fallback)
{
    // A missing value, one that gives no integer and one outside the choices all end in the
    // default. With the retention choices, 7 is kept and 5 is replaced. This matters to rebuild(),
    // which can only select a number that has an item in the box.
    if (!stored)
        return fallback;
    const auto number = json::toInteger(*stored);
    return number && choices.contains(int(*number)) ? int(*number) : fallback;
}

} // namespace

// The list both fills the box and decides which stored values are accepted: without the 3, a
// stored 3 would be read as the default. The default itself has to be in the list.
const QList<int>& LogsConfigurationsScreen::retentionChoices()
{
    static const QList<int> choices{1, 3, 7, 30};
    return choices;
}

// Sizes in megabytes, with the same double use as the retention choices.
const QList<int>& LogsConfigurationsScreen::sizeChoices()
{
    static const QList<int> choices{1, 2, 5, 10};
    return choices;
}

LogsConfigurationsScreen::LogsConfigurationsScreen(QWidget* parent)
    : ui::ScreenFrame(parent)
{
    setObjectName(QStringLiteral("LogsConfigurationsScreen"));
    setTopBar(new ScheduleAppBar({.title = QStringLiteral("Logs Configurations"), .badgeCount = int(home::notificationCount.value_or(0))}));
    setEndDrawer([] { return new NotificationDrawer; });

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the view, so the long hint wraps instead of making the
    // page scroll sideways.
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("settingsBody"));
    ui::setRole(body, "log-settings-body");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // 1. Automatic cleaning.
    QWidget* switchCard = card(body);
    auto* row = new QHBoxLayout(switchCard);
    row->setContentsMargins(18, 14, 12, 14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = ui::plainLabel(QStringLiteral("Enable Auto-Cleanup"), switchCard);
    title->setFont(styles::dmSansFont(16, 600));
    ui::setRole(title, "log-setting-title");
    auto* subtitle = ui::plainLabel(QStringLiteral("Automatically delete old log files based on retention settings."), switchCard);
    subtitle->setFont(styles::dmSansFont(13));
    subtitle->setWordWrap(true);
    ui::setRole(subtitle, "log-setting-hint");
    ui::alignToStart(title);
    ui::alignToStart(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The texts take the spare width, and the switch keeps its own size at the end of the row.
    row->addLayout(texts, 1);
    autoCleanSwitch_ = new SwitchButton(switchCard);
    autoCleanSwitch_->setObjectName(QStringLiteral("autoCleanSwitch"));
    autoCleanSwitch_->setAccessibleName(title->text());
    row->addWidget(autoCleanSwitch_, 0, Qt::AlignVCenter);
    column->addWidget(switchCard);
    // The field is set before rebuild() runs, because rebuild() reads it to show or hide the
    // retention card. A signal that brings no change is ignored and stores nothing.
    connect(autoCleanSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on == autoClean_)
            return;
        autoClean_ = on;
        _saveSetting(QString::fromLatin1(AppLogger::autoCleanKey), on);
        rebuild();
    });

    // 2. Retention period, only while cleaning is on.
    retentionBox_ = choiceBox(retentionChoices(), QStringLiteral(" days"), body);
    retentionBox_->setObjectName(QStringLiteral("retentionBox"));
    retentionCard_ = dropDownCard(QStringLiteral("Retention Period (days)"), retentionBox_, body);
    column->addWidget(retentionCard_);
    // activated comes only from the user's choice, not from setCurrentIndex(), so rebuild() does
    // not trigger a save. It also comes when the present item is picked again, which stores the
    // same number once more.
    connect(retentionBox_, &QComboBox::activated, this, [this](int index) {
        retentionDays_ = retentionBox_->itemData(index).toInt();
        _saveSetting(QString::fromLatin1(AppLogger::retentionDaysKey), retentionDays_);
    });

    // 3. Maximum file size.
    sizeBox_ = choiceBox(sizeChoices(), QStringLiteral(" MB"), body);
    sizeBox_->setObjectName(QStringLiteral("maxFileSizeBox"));
    column->addWidget(dropDownCard(QStringLiteral("Max Log File Size"), sizeBox_, body));
    // No rebuild() is needed here, as no other control depends on the size.
    connect(sizeBox_, &QComboBox::activated, this, [this](int index) {
        maxFileSizeMB_ = sizeBox_->itemData(index).toInt();
        _saveSetting(QString::fromLatin1(AppLogger::maxFileSizeKey), maxFileSizeMB_);
    });

    // Takes the height left over, so the cards stay together at the top, also when the retention
    // card is hidden.
    column->addStretch(1);
    scroll->setWidget(body);
    setBody(scroll);

    // Shows the starting values at once; the stored ones follow when the reads are done.
    rebuild();
    detach(_loadSettings());
}

LogsConfigurationsScreen::~LogsConfigurationsScreen() = default;

QCoro::Task<> LogsConfigurationsScreen::_loadSettings()
{
    QPointer<LogsConfigurationsScreen> self(this);
    const auto autoClean = co_await HiveService::readData(QString::fromLatin1(AppLogger::autoCleanKey));
    const auto retention = co_await HiveService::readData(QString::fromLatin1(AppLogger::retentionDaysKey));
    const auto size = co_await HiveService::readData(QString::fromLatin1(AppLogger::maxFileSizeKey));
    // One test after the three reads is enough, since nothing between them touches the screen.
    if (!self)
        co_return;
    // Cleaning counts as on unless a stored boolean says otherwise: a missing value or one of
    // another type gives true.
    autoClean_ = autoClean && autoClean->is_bool() ? autoClean->get_bool() : true;
    retentionDays_ = storedChoice(retention, retentionChoices(), AppLogger::defaultRetentionDays);
    maxFileSizeMB_ = storedChoice(size, sizeChoices(), AppLogger::defaultMaxFileSizeMB);
    rebuild();
}

// The overload for booleans keeps the stored type: _loadSettings() accepts only a boolean for this
// key, and a stored number 0 would be read as on.
void LogsConfigurationsScreen::_saveSetting(const QString& key, bool value)
{
    detach(HiveService::writeData(key, value, session::Work::now())); // visible at once
}

// Used for the days and the megabytes, which storedChoice() reads back as integers.
void LogsConfigurationsScreen::_saveSetting(const QString& key, int value)
{
    detach(HiveService::writeData(key, value, session::Work::now())); // visible at once
}

void LogsConfigurationsScreen::rebuild()
{
    // setChecked() emits toggled when the state changes; blocking it for the length of this method
    // keeps the switch's handler from running.
    const QSignalBlocker quiet(autoCleanSwitch_);
    autoCleanSwitch_->setChecked(autoClean_);
    autoCleanSwitch_->update();
    // Only the card is hidden. retentionDays_ keeps its value and is shown again when cleaning is
    // turned back on.
    retentionCard_->setVisible(autoClean_);
    // findData() returns -1 for a number without an item, which would leave the box with nothing
    // selected; the fields must therefore hold one of the listed choices.
    retentionBox_->setCurrentIndex(retentionBox_->findData(retentionDays_));
    sizeBox_->setCurrentIndex(sizeBox_->findData(maxFileSizeMB_));
}
