/*
 * Lays out the address fields and keeps the chosen codes in country_ and prov_, apart from what
 * the drop-downs list. A new country empties the province list, clears the province and starts a
 * lookup, whose answer counts only while country_ is still the one asked for. Each change of the
 * province list goes through showProvinces(), which keeps provinces_, the drop-down and the signal
 * in step.
 */
#include "widgets/address/address_widget.h"

#include "Api/get_list_api.h"
#include "core/detach.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/lookup_read.h"
#include "ui/style_roles.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
CustomTextFormField* field(const QString& label, const QString& text)
{
    auto* f = new CustomTextFormField({.label = label, .validator = {}});
    f->setText(text);
    return f;
}
} // namespace

// The codes are read from options_, as the parameter has been moved from by then; options_ must
// stay declared before them.
AddressWidget::AddressWidget(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , prov_(options_.prov)
    , country_(options_.country)
{
    setObjectName(QStringLiteral("addressRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    unit_ = field(QStringLiteral("Unit"), options_.unit);
    address_ = field(QStringLiteral("Address"), options_.address);
    city_ = field(QStringLiteral("City"), options_.city);
    countryBox_ = new LabelledDropdown(QStringLiteral("Country"));
    provBox_ = new LabelledDropdown(QStringLiteral("Prov"));
    postal_ = field(QStringLiteral("Postal"), options_.postal);
    remove_ = new QPushButton(QStringLiteral("Remove Address"));
    remove_->setObjectName(QStringLiteral("removeAddress"));
    remove_->setFont(styles::dmSansFont(14, 600));
    ui::setRole(remove_, "address-remove");
    for (QWidget* w : {static_cast<QWidget*>(unit_), static_cast<QWidget*>(address_), static_cast<QWidget*>(city_),
                       static_cast<QWidget*>(countryBox_), static_cast<QWidget*>(provBox_), static_cast<QWidget*>(postal_)})
        column->addWidget(w);
    column->addWidget(remove_, 0, Qt::AlignLeading);

    countryBox_->setItems(options_.countries);
    countryBox_->setValue(country_);
    provBox_->setValue(prov_);
    connect(countryBox_, &LabelledDropdown::picked, this, [this](const QString& value) { changeCountry(value); });
    connect(provBox_, &LabelledDropdown::picked, this, [this](const QString& value) { changeProvince(value); });
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (options_.onRemove)
            options_.onRemove();
    });
    // The task runs at once up to its first wait, so the given provinces are in place when the
    // constructor returns. That first provincesChanged() comes before anyone can connect to the
    // row.
    detach(getCountries());
}

QLineEdit* AddressWidget::unitController() const
{
    return unit_->controller();
}
QLineEdit* AddressWidget::addressController() const
{
    return address_->controller();
}
QLineEdit* AddressWidget::postalController() const
{
    return postal_->controller();
}
QLineEdit* AddressWidget::cityController() const
{
    return city_->controller();
}

void AddressWidget::setCountries(const boost::json::array& countries)
{
    // Only the choices change; the chosen country and the provinces stay.
    options_.countries = countries;
    countryBox_->setItems(countries);
}

QCoro::Task<> AddressWidget::getCountries()
{
    showProvinces(options_.provinces);
    if (country_ && !country_->isEmpty()) {
        auto load = loadProvinces(*country_);
        co_await load;
    }
}

// The country is taken by value because the coroutine outlives the caller's string. If CA is
// picked and then US, the answer for CA finds US in country_ and is dropped.
QCoro::Task<> AddressWidget::loadProvinces(QString country)
{
    auto request = ui::lookupFor(this, GetListApi::fetchProvinces(country, ui::speaksOn(this)));
    std::optional<boost::json::array> provinces = co_await request;
    // The user chose another country meanwhile: that country's list is on its way.
    if (!provinces || country_ != country)
        co_return;
    showProvinces(std::move(*provinces));
}

void AddressWidget::showProvinces(boost::json::array provinces)
{
    provinces_ = std::move(provinces);
    provBox_->setItems(provinces_);
    emit provincesChanged();
}

void AddressWidget::changeCountry(std::optional<QString> country)
{
    // The callbacks run before the members change, so one that reads country() or prov() still
    // sees the old codes.
    if (options_.onCountryChanged)
        options_.onCountryChanged(country);
    showProvinces({});
    if (options_.onProvChanged)
        options_.onProvChanged(std::nullopt);
    // This has to be set before the lookup starts, since the answer is compared with it.
    country_ = country;
    prov_.reset();
    countryBox_->setValue(country_);
    provBox_->setValue(prov_);
    // With no country there is nothing to ask for, and the list stays empty.
    if (country && !country->isEmpty())
        detach(loadProvinces(*country));
}

void AddressWidget::changeProvince(std::optional<QString> prov)
{
    // As with the country, the form hears of the pick before prov() returns it.
    if (options_.onProvChanged)
        options_.onProvChanged(prov);
    prov_ = prov;
    provBox_->setValue(prov_);
}
