/*
 * Shows the vendors as a searchable grid of cards by configuring ModuleListScreen instead of
 * implementing a list of its own. The configuration supplies one callback that creates a card and
 * another that binds a record and its position to it. Activating a card resolves its model index
 * to a record and opens the details screen for it. VendorCard creates its labels once in the
 * constructor, and bind() only replaces their texts and the card's look, so the accessors reflect
 * the latest bind.
 */
#include "modules/vendor/vendor_view_screen.h"

#include "core/json.h"
#include "shared/assets/asset_names.h"
#include "shared/list/entity_parts.h"
#include "modules/vendor/vendor_routes.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr assets::Asset cartIcon = assets::icons::duotoneShoppingCart2;

} // namespace

// The static_cast in bindCard is unchecked and relies on createCard making a VendorCard, so change
// the two together. The callbacks capture nothing, as they are handed to the base class before
// this object is fully constructed.
VendorViewScreen::VendorViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model, .reloadKeepsRows = true},
              .iconPath = cartIcon,
              .entityName = QStringLiteral("Vendors"),
              .addScreenBuilder = [] { return vendors::createVendorScreen(); },
              .showAddButton = true,
              .searchKeys = {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("phone"), QStringLiteral("Phone")},
                             {QStringLiteral("email"), QStringLiteral("Email")}},
              .initialSearchKey = QStringLiteral("name"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 150,
                       .spacing = 8,
                       .createCard = [](QWidget* parent) { return new VendorCard(parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<VendorCard*>(card)->bind(record, position); }},
              .placeholderHeight = 110,
              .bodyGap = 8,
              .background = ColorManager::material::pureWhite,
          },
          parent)
{
    setObjectName(QStringLiteral("VendorViewScreen"));
    // recordOf can return null for an index; the activation then opens nothing.
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(vendors::vendorDetailsScreen(*record));
    });
    // Comes last, when the object name and the activation handler are already in place.
    start();
}

VendorCard::VendorCard(QWidget* parent)
    : RecordCard(parent)
{
    setObjectName(QStringLiteral("vendorCard"));
    ui::setRole(this, "vendor-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20); // 10 outside and 10 inside
    column->setSpacing(6);
    // QWIDGETSIZE_MAX is Qt's largest widget size, so the title has no practical limit, where the
    // other texts pass 145 or 140.
    title_ = entity::cardText(this, 16, 700, QWIDGETSIZE_MAX, QStringLiteral("cardTitle"));
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    email_ = entity::cardText(this, 13, 400, 145, QStringLiteral("email"));
    phone_ = entity::cardText(this, 13, 400, 140, QStringLiteral("phone"));
    // E-mail and phone have the same stretch factor and the spacer between them has none, so spare
    // width is shared by the two texts.
    line->addWidget(email_, 1);
    line->addStretch(0);
    line->addWidget(phone_, 1);
    // AlignTrailing follows the layout direction: right in left-to-right layouts, left in
    // right-to-left ones.
    phone_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    column->addLayout(line);
    // Takes up the spare height, which keeps the date at the bottom of the card.
    column->addStretch(1);

    date_ = entity::cardText(this, 10, 400, 140, QStringLiteral("date"));
    date_->setFixedWidth(140); // right-aligned in a box 140 wide
    ui::setRole(date_->label(), "vendor-date");
    date_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(date_, 0, Qt::AlignTrailing);
}

void VendorCard::bind(const boost::json::object& record, int position)
{
    // Worked out again on each bind, so a card given another position changes its look. Position 0
    // gets a white fill with a main-colour border; position 1 uses one colour for both, so its
    // border does not stand out.
    dark_ = position % 2 == 0;
    setLook({.fill = dark_ ? ColorManager::white : ColorManager::secondColorWithOpacity,
             .border = dark_ ? ColorManager::mainColor : ColorManager::secondColorWithOpacity,
             .radius = 16,
             .outside = 10,
             .elevation = 1});
    title_->setFullText(json::textOr(record, "name", QStringLiteral("N/A")));
    email_->setFullText(json::textOr(record, "email", QStringLiteral("N/A")));
    phone_->setFullText(json::textOr(record, "phone", QStringLiteral("N/A")));
    // if_contains returns a null pointer when the record has no "created_at", and that pointer is
    // passed on as it is.
    date_->setFullText(entity::dateOfDateTime(record.if_contains("created_at")));
    // Follows the text changes so that the layout works with the new contents.
    relayout();
}

QString VendorCard::title() const
{
    // Gives the text as set by bind(), not a shortened form; it is "N/A" when the fallback was
    // used.
    return title_->fullText();
}
QString VendorCard::email() const
{
    return email_->fullText();
}
QString VendorCard::phone() const
{
    return phone_->fullText();
}
QString VendorCard::date() const
{
    return date_->fullText();
}
