/*
 * Supplies the pieces the fax screens are put together from: labels, captioned boxes, the page
 * frame, notices, and small helpers over stored records and list models. The widget builders
 * return new objects for the caller to place in a layout. They build on one another:
 * statusAndOwner combines plain labels, captions and fraction boxes, and sendingStatusLabel
 * registers the picture resources before it loads an icon. Both forms of showNotice end in the one
 * that takes an owner.
 */
#include "modules/fax/fax_parts.h"

#include "modules/fax/fax_records.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/style_roles.h"
#include "widgets/container/asset_image.h"
#include "widgets/container/custom_container_border.h"
#include "shared/screen_parts/record_values.h"
#include "ui/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be global;
// inside faxsms::parts it would not link.
static void registerFaxResources()
{
    Q_INIT_RESOURCE(fax);
    Q_INIT_RESOURCE(drawer); // the generic fax icon
}

namespace faxsms::parts {

namespace {

// Gives its content a width of 40 percent of the screen's. The fixed horizontal policy makes the
// size hint binding. The screen is only referred to, so it must outlive the box.
class FractionBox : public QWidget {
public:
    FractionBox(QWidget* screen, QWidget* box)
        : screen_(screen)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    // The width is worked out anew whenever the hint is asked for and is cut to whole pixels: a
    // screen 393 wide gives 157. The height is that of the content's layout.
    QSize sizeHint() const override { return {int(screen_->width() * 0.4), QWidget::sizeHint().height()}; }

private:
    QWidget* screen_;
};

} // namespace

QWidget* fractionBox(QWidget* screen, QWidget* box)
{
    return new FractionBox(screen, box);
}

void registerAssets()
{
    // A static local is initialised on the first call only, so later calls skip the registration.
    static const bool registered = [] {
        registerFaxResources();
        return true;
    }();
    Q_UNUSED(registered);
}

// Plain text format keeps markup in a record's value from being interpreted: "<b>" appears as
// typed.
QLabel* plainLabel(const QString& text, int pixelSize, int weight, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(styles::dmSansFont(pixelSize, weight));
    return label;
}

QFrame* captioned(const QString& caption, QWidget* child)
{
    return new CustomContainerBorder({.borderColor = ColorManager::gray, .caption = caption, .child = child});
}

QLabel* sendingStatusLabel(const boost::json::value* sendingStatus, bool tinted, QWidget* parent)
{
    // Must precede the loading below, which looks for the pictures among the registered resources.
    registerAssets();
    const SendingStatusIcon icon = sendingStatusIcon(sendingStatus);
    auto* label = ui::plainLabel({}, parent);
    label->setObjectName(QStringLiteral("sendingStatusIcon"));
    label->setFixedSize(30, 30);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("asset", icon.asset);
    if (tinted) {
        label->setPixmap(assets::tinted(icon.asset, icon.tint, QSize(30, 30)));
    } else {
        // The picture is scaled to device pixels and then marked with the ratio: at a ratio of 2
        // it has up to 60 by 60 pixels and still covers 30 by 30 on the page. A picture that
        // cannot be loaded leaves the label empty at its fixed size.
        const qreal ratio = label->devicePixelRatioF();
        QPixmap pixmap(assets::filePath(icon.asset));
        if (!pixmap.isNull()) {
            pixmap = pixmap.scaled(QSize(30, 30) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(ratio);
            label->setPixmap(pixmap);
        }
    }
    return label;
}

// The screen serves to measure the two boxes, which take 40 percent of its width each; the stretch
// keeps them at opposite edges.
QHBoxLayout* statusAndOwner(QWidget* screen, const boost::json::object& faxGroup)
{
    auto* boxes = new QHBoxLayout;
    auto* status = plainLabel(faxStatusName(json::find(faxGroup, "status")), 14, 500);
    status->setObjectName(QStringLiteral("Status"));
    auto* owner = plainLabel(group::ownerName(faxGroup), 14, 500);
    owner->setObjectName(QStringLiteral("Owner"));
    boxes->addWidget(fractionBox(screen, captioned(QStringLiteral("Status"), status)));
    boxes->addStretch(1);
    boxes->addWidget(fractionBox(screen, captioned(QStringLiteral("Owner"), owner)));
    return boxes;
}

QVBoxLayout* scrollingPage(QWidget* screen, QWidget* bar, const QString& objectName)
{
    QVBoxLayout* column = ui::scrollingPage(screen, bar, objectName, 16, 12);
    ui::setRole(screen, "fax-page");
    ui::setRole(column->parentWidget(), "fax-page");
    return column;
}

// Takes the owner from the widget now. Code that shows a notice after an await can take the owner
// beforehand and call the other form.
void showNotice(const QWidget* context, const QString& text, Notice kind)
{
    showNotice(ui::NoticeOwner::of(context), text, kind);
}

void showNotice(const ui::NoticeOwner& owner, const QString& text, Notice kind)
{
    using namespace std::chrono_literals;
    ui::SnackBar bar{.text = text, .floating = true};
    // There is no default case, so a new kind would keep the bar's own colour and duration until
    // it is given a case here.
    switch (kind) {
    case Notice::Success:
        bar.background = ColorManager::material::green;
        bar.duration = 2s;
        break;
    case Notice::Warning:
        bar.background = ColorManager::material::orange700;
        bar.duration = 3s;
        break;
    case Notice::Failure:
        bar.background = ColorManager::material::red;
        bar.duration = 3s;
        break;
    }
    ui::showSnackBar(owner, std::move(bar));
}

// Answers false when nothing is stored for the user or the stored value is not an object.
QCoro::Task<bool> serviceSwitchedOn(std::string_view flag)
{
    // Copied before the await because the view's characters may be gone when the coroutine
    // resumes, and because a view need not end in the zero that c_str() guarantees.
    const std::string key(flag);
    auto stored = co_await HiveService::readData(QStringLiteral("authUser"));
    const auto* user = stored && stored->is_object() ? &stored->get_object() : nullptr;
    co_return user&& isFlagSet(*user, key.c_str());
}

// Copies the records in the model's row order. A null model gives an empty array, and rows without
// a record are left out, so the result can be shorter than the row count.
boost::json::array recordsShown(const QAbstractItemModel* model)
{
    boost::json::array rows;
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (const auto* record = RecordListModel::recordOf(model->index(row, 0)))
            rows.push_back(*record);
    return rows;
}

void fillLookupBox(QComboBox* box, const boost::json::array& items, const std::optional<QString>& current)
{
    // Held to the end of the function, so that handlers do not take the clearing, filling and
    // selecting for a choice by the user.
    const QSignalBlocker block(box);
    box->clear();
    for (const auto& entry : items) {
        const auto* item = entry.if_object();
        if (!item)
            continue;
        box->addItem(::json::textOr(*item, "name", QString()), ::json::textOr(*item, "id", QString()));
    }
    // A filled box would otherwise stand on its first entry. With the ids "7" and "9", a current
    // "9" selects index 1, while an unknown "4" or no current value gives -1, which is no
    // selection.
    box->setCurrentIndex(current ? box->findData(*current) : -1);
}

} // namespace faxsms::parts
