#include "modules/leads/lead_blocks.h"

#include "Api/get_list_api.h"
#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString textAt(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    return value && !value->is_null() ? json::textOf(*value) : QString();
}

} // namespace

ContactPersonWidget::ContactPersonWidget(Mode mode, const boost::json::object& contact, std::function<void()> onRemove,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contactPerson"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    const std::pair<const char*, const char*> fields[] = {{"Name", "Please enter a name"},
                                                           {"Email", "Please enter an email"},
                                                           {"Title", "Please enter a title"},
                                                           {"Phone", "Please enter a phone"}};
    for (const auto& [label, message] : fields) {
        const QString text = QString::fromLatin1(message);
        auto* field = new CustomTextFormField(
            {.label = QString::fromLatin1(label),
             .validator = [text](const QString& value) -> std::optional<QString> {
                 return value.isEmpty() ? std::optional<QString>(text) : std::nullopt;
             },
             .enabled = mode != Mode::Details},
            this);
        field->setObjectName(QString::fromLatin1(label));
        field->setText(textAt(contact, QString::fromLatin1(label).toLower().toStdString()));
        fields_.append(field);
        column->addWidget(field);
    }
    if (mode != Mode::Details) {
        auto* remove = new QPushButton(QStringLiteral("Remove Contact Person"), this);
        remove->setObjectName(QStringLiteral("removeContact"));
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 14px; }")
                                  .arg(styles::css(ColorManager::mainColor)));
        connect(remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] {
            if (onRemove)
                onRemove();
        });
        column->addWidget(remove, 0, Qt::AlignLeading);
    }
}

boost::json::object ContactPersonWidget::value() const
{
    boost::json::object contact;
    int i = 0;
    for (const char* key : {"name", "email", "title", "phone"})
        contact[key] = fields_[i++]->text().toStdString();
    return contact;
}

CustomTextFormField* ContactPersonWidget::field(const QString& label) const
{
    for (CustomTextFormField* field : fields_)
        if (field->objectName() == label)
            return field;
    return nullptr;
}

// ---- AddressLeadsViewWidget

AddressLeadsViewWidget::AddressLeadsViewWidget(boost::json::object address, QWidget* parent)
    : QWidget(parent)
    , address_(std::move(address))
{
    setObjectName(QStringLiteral("addressView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumHeight(4);
    busy_ = busy;
    column->addWidget(busy_);
    load();
}

QString AddressLeadsViewWidget::provinceText(const boost::json::object& address, const boost::json::array& provinces)
{
    const auto* prov = address.if_contains("prov");
    if (!prov || prov->is_null() || provinces.empty())
        return {};
    const QString code = json::textOf(*prov);
    for (const auto& item : provinces) {
        const auto* object = item.if_object();
        if (object && textAt(*object, "id") == code)
            return textAt(*object, "name");
    }
    return code;
}

bool AddressLeadsViewWidget::isLoading() const
{
    return body_ == nullptr;
}

QString AddressLeadsViewWidget::value(const QString& label) const
{
    if (!body_)
        return {};
    auto* box = body_->findChild<QLabel*>(label);
    return box ? box->text() : QString();
}

QCoro::Task<> AddressLeadsViewWidget::load()
{
    QPointer<AddressLeadsViewWidget> self(this);
    const QString country = textAt(address_, "country");
    boost::json::array provinces;
    if (!country.isEmpty()) {
        LookupList list = co_await GetListApi::fetchProvinces(country);
        provinces = std::move(list.items);
    }
    if (!self)
        co_return;
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const std::pair<const char*, QString> boxes[] = {
        {"Unit", textAt(address_, "unit")},         {"Branch", textAt(address_, "branch")},
        {"Department", textAt(address_, "department")}, {"City", textAt(address_, "city")},
        {"Province", provinceText(address_, provinces)}, {"Country", country},
        {"Postal Code", textAt(address_, "postal")}};
    int at = 0;
    for (const auto& [label, text] : boxes) {
        auto* value = new QLabel(text);
        value->setObjectName(QString::fromLatin1(label));
        value->setFont(styles::dmSansFont(14, 700));
        auto* box = new CustomContainerBorder({.borderColor = ColorManager::primaryBTNColorYellow,
                                               .caption = QString::fromLatin1(label), .child = value}, body);
        grid->addWidget(box, at / 2, at % 2);
        ++at;
    }
    layout()->addWidget(body);
    body_ = body;
    busy_->hide();
}
