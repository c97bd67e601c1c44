/*
 * Lists the service contacts as a searchable grid of cards and opens the details of the one
 * tapped. The list screen is mostly configuration handed to ModuleListScreen, which asks for cards
 * through createCard and fills them through bindCard. A card keeps the full company name apart
 * from the shortened text it displays, so that each bind or resize can shorten it again from the
 * whole.
 */
#include "modules/service_contact/service_contact_view_screen.h"

#include "core/json.h"
#include "core/server_text.h"
#include "modules/service_contact/service_contact_screens.h"
#include "shared/assets/asset_names.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr assets::Asset folderIcon = assets::icons::duotoneFilesUserFolder;

} // namespace

// createCard and bindCard belong together: bindCard casts without a check, which holds only as
// long as createCard makes nothing but ServiceContactCard.
ServiceContactViewScreen::ServiceContactViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model, .reloadKeepsRows = true},
              .iconPath = folderIcon,
              .entityName = QStringLiteral("Service Contacts"),
              .addScreenBuilder = [] { return new ServiceContactCreateScreen; },
              .showAddButton = true,
              .searchKeys = {{QStringLiteral("contact_name"), QStringLiteral("Name")},
                             {QStringLiteral("company_name"), QStringLiteral("Company Name")},
                             {QStringLiteral("phone"), QStringLiteral("Phone")},
                             {QStringLiteral("email"), QStringLiteral("Email")}},
              .initialSearchKey = QStringLiteral("contact_name"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 180,
                       .spacing = 8,
                       .createCard = [](QWidget* parent) { return new ServiceContactCard(parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<ServiceContactCard*>(card)->bind(record, position); }},
              .placeholderHeight = 100,
              .bodyGap = 16,
              .background = ColorManager::white,
          },
          parent)
{
    setObjectName(QStringLiteral("ServiceContactViewScreen"));
    // An index without a record is ignored. The details screen takes its own copy of the record,
    // so it does not depend on the list's row afterwards.
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(new ServiceContactDetailsScreen(*record));
    });
    // Last, so that the tap handler is connected before the list starts.
    start();
}

ServiceContactCard::ServiceContactCard(QWidget* parent)
    : RecordCard(parent)
{
    setObjectName(QStringLiteral("serviceContactCard"));
    ui::setRole(this, "service-contact-card");
    setLook({.fill = ColorManager::primaryBTNColorYellow, .border = QColor(), .radius = 12, .outside = 10});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    company_ = ui::plainLabel({}, this);
    company_->setObjectName(QStringLiteral("company"));
    // Plain text keeps a company name that contains markup from being rendered as rich text.
    company_->setTextFormat(Qt::PlainText);
    company_->setFont(styles::dmSansFont(16, 600));
    company_->setMaximumWidth(350);
    company_->setWordWrap(true);
    company_->setMaximumHeight(60);
    company_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    company_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* top = new QHBoxLayout;
    top->addStretch(0);
    top->addWidget(company_, 1);
    top->addStretch(0);
    column->addLayout(top);

    auto* row = new QHBoxLayout;
    // The last argument becomes the name by which value() finds the label, so it has to match the
    // part asked for.
    whatFor_ = entity::cardText(this, 13, 400, 90, QStringLiteral("what_for"));
    phone_ = entity::cardText(this, 13, 400, 130, QStringLiteral("phone"));
    contact_ = entity::cardText(this, 13, 400, 90, QStringLiteral("contact_name"));
    row->addWidget(whatFor_);
    row->addStretch(1);
    row->addWidget(phone_);
    row->addStretch(1);
    row->addWidget(contact_);
    column->addLayout(row);
    column->addStretch(1);
    date_ = entity::cardText(this, 10, 400, 140, QStringLiteral("date"));
    date_->setFixedWidth(140); // right-aligned in a box 140 wide
    date_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(date_, 0, Qt::AlignTrailing);
}

void ServiceContactCard::bind(const boost::json::object& record, int)
{
    // More than a label shows is never kept.
    const QString company = servertext::cut(json::textOr(record, "company_name", QStringLiteral("N/A")), ui::plainTextLimit);
    // The whole name is stored as a property because the label's own text is cut to fit. It must
    // be set before elideCompany(), which reads it; the accessible name also gets the uncut text.
    company_->setProperty("plainText", company);
    company_->setAccessibleName(company);
    elideCompany();
    // Every label is set on each call, with "N/A" for an absent text, so nothing of a previously
    // bound record remains.
    whatFor_->setFullText(json::textOr(record, "what_for", QStringLiteral("N/A")));
    phone_->setFullText(json::textOr(record, "phone", QStringLiteral("N/A")));
    contact_->setFullText(json::textOr(record, "contact_name", QStringLiteral("N/A")));
    date_->setFullText(entity::datePart(record, "created_at"));
    relayout();
}

void ServiceContactCard::resizeEvent(QResizeEvent* event)
{
    RecordCard::resizeEvent(event);
    // A new card width changes where the name has to be cut, so it is fitted again after the base
    // has handled the resize.
    elideCompany();
}

void ServiceContactCard::elideCompany()
{
    // Two lines at most in the width the card gives (350 at most), cut with an ellipsis.
    const QString company = company_->property("plainText").toString();
    // The 40 taken off is the left and right margin of 20 each, and the lower bound of 40 keeps
    // the width positive on a very narrow card. A card 300 wide gives 260, one 500 wide is held at
    // 350, and one 60 wide gets 40.
    const int width = std::min(350, std::max(40, this->width() - 40));
    company_->setText(ui::fitText(company, company_->font(), width, 2));
}

QString ServiceContactCard::value(const QString& part) const
{
    // The company comes from the property, not from the label, whose text may end in an ellipsis.
    // The other parts are matched by object name and also give their full text; an unknown part
    // gives an empty string.
    if (part == QLatin1String("company"))
        return company_->property("plainText").toString();
    for (const entity::ElidedLabel* label : {whatFor_, phone_, contact_, date_})
        if (label->objectName() == part)
            return label->fullText();
    return {};
}
