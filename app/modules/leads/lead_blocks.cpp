/*
 * Builds the repeated pieces of the lead screens: a page that waits for its record, a contact
 * block and two address blocks. The blocks take their stored values in the constructor, and the
 * contact block and the editable address block hand them back as JSON through value(). Both
 * address blocks read a country's provinces in a coroutine that can outlive the widget, so each
 * holds a QPointer to itself and tests it after the wait. In the editable address block the chosen
 * codes live in country_ and province_, and the combo boxes only mirror them.
 */
#include "modules/leads/lead_blocks.h"

#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/page_parts.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace leads {

LoadingPage loadingPage(QWidget* screen, QWidget* bar)
{
    screen->setAutoFillBackground(true);
    auto* page = new QVBoxLayout(screen);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(bar);
    // The stack shows the first page added to it, so the waiting page has to go in before the
    // record's column. Nothing here switches to page 1; that is left to the caller, who gets the
    // stack back.
    auto* pages = new QStackedWidget(screen);
    auto* waiting = new QWidget(pages);
    auto* waitingColumn = new QVBoxLayout(waiting);
    QProgressBar* ring = busyBar(waiting);
    ring->setMaximumWidth(120);
    waitingColumn->addWidget(ring, 0, Qt::AlignCenter);
    pages->addWidget(waiting);
    const ui::ScrollingColumn body = ui::scrollingColumn(pages, 16, 10);
    pages->addWidget(body.scroll);
    page->addWidget(pages, 1);
    return {pages, body.column};
}

QProgressBar* busyBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A range of 0 to 0 puts a QProgressBar in its busy state, which moves without needing a
    // value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

// The mode is fixed at creation, where it decides `enabled`. The class shares its name with the
// global one it derives from, so inside this namespace the leading `::` is needed wherever the
// shared field is meant.
CustomTextFormField::CustomTextFormField(Mode mode, const QString& label, Validator validator, QWidget* parent)
    : ::CustomTextFormField({.label = label, .validator = std::move(validator), .enabled = mode == Mode::Edit, .maxLength = 255}, parent)
    , mode_(mode)
{
}

} // namespace leads

// Each row of the table gives a field its label, its object name and, in lower case, its JSON key:
// "Email" reads contact["email"]. The remove button exists in the Form and Edit modes only, and
// LeadForm finds it by the name "removeContact".
ContactPersonWidget::ContactPersonWidget(Mode mode, const boost::json::object& contact, std::function<void()> onRemove, QWidget* parent)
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
        ::CustomTextFormField::Validator check = [text](const QString& value) -> std::optional<QString> {
            return value.isEmpty() ? std::optional<QString>(text) : std::nullopt;
        };
        ::CustomTextFormField* field = nullptr;
        if (mode == Mode::Form)
            field = new ::CustomTextFormField({.label = QString::fromLatin1(label), .validator = std::move(check)}, this);
        else
            field = new leads::CustomTextFormField(mode == Mode::Edit ? leads::CustomTextFormField::Mode::Edit
                                                                      : leads::CustomTextFormField::Mode::Details,
                                                   QString::fromLatin1(label), std::move(check), this);
        field->setObjectName(QString::fromLatin1(label));
        field->setText(json::textAt(contact, QString::fromLatin1(label).toLower().toStdString()));
        fields_.append(field);
        column->addWidget(field);
    }
    if (mode != Mode::Details) {
        auto* remove = new QPushButton(QStringLiteral("Remove Contact Person"), this);
        remove->setObjectName(QStringLiteral("removeContact"));
        ui::setRole(remove, "lead-button");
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
    // The keys must stand in the order in which the constructor appended the fields, so index 2 is
    // Title. A field inserted in one place only would shift the later texts to the wrong keys.
    for (const char* key : {"name", "email", "title", "phone"})
        contact[key] = fields_[i++]->text().toStdString();
    return contact;
}

::CustomTextFormField* ContactPersonWidget::field(const QString& label) const
{
    for (::CustomTextFormField* field : fields_)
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
    // The bar and the layout must be in place before this call. Without a stored country load()
    // has nothing to wait for and runs to its end here, adding the boxes and hiding busy_ before
    // the constructor returns.
    load();
}

QString AddressLeadsViewWidget::provinceText(const boost::json::object& address, const boost::json::array& provinces)
{
    const auto* prov = address.if_contains("prov");
    // An empty list gives an empty text even when "prov" is set; the code itself is shown only
    // when there was a list to search. With [{"id": "ON", "name": "Ontario"}], "ON" gives
    // "Ontario" and "QC" gives "QC".
    if (!prov || prov->is_null() || provinces.empty())
        return {};
    const QString code = json::textOf(*prov);
    for (const auto& item : provinces) {
        const auto* object = item.if_object();
        if (object && json::textAt(*object, "id") == code)
            return json::textAt(*object, "name");
    }
    return code;
}

bool AddressLeadsViewWidget::isLoading() const
{
    // load() sets body_ once the boxes are filled, so the null pointer doubles as the loading
    // flag; value() tests the same pointer.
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
    const QString country = json::textAt(address_, "country");
    LookupList provinces;
    if (!country.isEmpty()) {
        auto read = GetListApi::fetchProvinces(country, ui::speaksOn(this));
        provinces = co_await read;
    }
    if (!self)
        co_return;
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const std::pair<const char*, QString> boxes[] = {{"Unit", json::textAt(address_, "unit")},
                                                     {"Branch", json::textAt(address_, "branch")},
                                                     {"Department", json::textAt(address_, "department")},
                                                     {"City", json::textAt(address_, "city")},
                                                     {"Province", provinceText(address_, provinces.items)},
                                                     {"Country", country},
                                                     {"Postal Code", json::textAt(address_, "postal")}};
    int at = 0;
    for (const auto& [label, text] : boxes) {
        auto* value = ui::plainLabel(text);
        value->setObjectName(QString::fromLatin1(label));
        value->setFont(styles::dmSansFont(14, 700));
        auto* box = new CustomContainerBorder(
            {.borderColor = ColorManager::primaryBTNColorYellow, .caption = QString::fromLatin1(label), .child = value}, body);
        // Two columns filled row by row: Province, at index 4, lands in row 2, column 0, and
        // Postal Code, at index 6, sits alone in row 3.
        grid->addWidget(box, at / 2, at % 2);
        ++at;
    }
    layout()->addWidget(body);
    body_ = body;
    busy_->hide();
}

// ---- AddressLeadsWidget

AddressLeadsWidget::AddressLeadsWidget(const boost::json::object& address, boost::json::object countries, std::optional<QString> country,
                                       std::optional<QString> province, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , countries_(std::move(countries))
    , country_(std::move(country))
    , province_(std::move(province))
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("addressBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    // `address` feeds only the text fields; the country and province come as arguments of their
    // own. Each call appends to fields_, which value() reads by position: Unit 0, Main Branch 1,
    // Department 2, City 3, Postal 4. Postal is added after the two boxes for its place on the
    // screen, which does not change its index.
    const auto addField = [this, column, &address](const char* label, const char* key) {
        auto* field = new CustomTextFormField({.label = QString::fromLatin1(label)}, this);
        field->setObjectName(QString::fromLatin1(label));
        field->setText(json::textAt(address, key));
        fields_.append(field);
        column->addWidget(field);
    };
    addField("Unit", "unit");
    addField("Main Branch", "branch");
    addField("Department", "department");
    addField("City", "city");
    const auto choice = [this, column](const QString& label) {
        auto* caption = ui::plainLabel(label, this);
        ui::setRole(caption, "lead-caption");
        column->addWidget(caption);
        auto* box = new QComboBox(this);
        box->setObjectName(label);
        box->setAccessibleName(label);
        column->addWidget(box);
        return box;
    };
    countryBox_ = choice(QStringLiteral("Country"));
    provBox_ = choice(QStringLiteral("Prov"));
    addField("Postal", "postal");
    auto* remove = new QPushButton(QStringLiteral("Remove Address"), this);
    remove->setObjectName(QStringLiteral("removeAddress"));
    ui::setRole(remove, "lead-remove-tinted");
    connect(remove, &QPushButton::clicked, this, [this] {
        if (callbacks_.remove)
            callbacks_.remove();
    });
    column->addWidget(remove, 0, Qt::AlignLeading);

    // activated fires for a choice made by the user and not for setCurrentIndex(), so filling the
    // boxes or choosing from code does not come back through these handlers.
    connect(countryBox_, &QComboBox::activated, this, [this](int index) { chooseCountry(countryBox_->itemData(index).toString()); });
    connect(provBox_, &QComboBox::activated, this, [this](int index) { chooseProvince(provBox_->itemData(index).toString()); });
    fillCountries();
    fillProvinces();
    if (country_ && !country_->isEmpty())
        loadProvinces(*country_);
}

void AddressLeadsWidget::fillCountries()
{
    filling_ = true;
    countryBox_->clear();
    for (const auto& member : countries_)
        countryBox_->addItem(json::textOf(member.value()), QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
    // findData() returns -1 for a code that is not in the list, and -1 clears the selection. The
    // call matters even with no country, as a combo box selects its first item when it is filled
    // from empty.
    countryBox_->setCurrentIndex(country_ ? countryBox_->findData(*country_) : -1);
    filling_ = false;
}

void AddressLeadsWidget::fillProvinces()
{
    provBox_->clear();
    for (const auto& item : provinces_)
        if (const auto* object = item.if_object())
            provBox_->addItem(json::textAt(*object, "name"), json::textAt(*object, "id"));
    // province_ itself is not touched: a code missing from the list leaves the box without a
    // selection while value() still returns the code. That is the state between the constructor
    // and the first province reply.
    provBox_->setCurrentIndex(province_ ? provBox_->findData(*province_) : -1);
}

void AddressLeadsWidget::setCountries(const boost::json::object& countries)
{
    // A list already held is kept. Otherwise country_, which may have been set before the list
    // came, is selected as the box is filled.
    if (!countries_.empty())
        return;
    countries_ = countries;
    fillCountries();
}

void AddressLeadsWidget::chooseCountry(const QString& code)
{
    // The callbacks hear of the new country first and then that no province is chosen. The old
    // provinces are dropped before the reload, so the box cannot offer a province of the former
    // country while the reply is on its way. An empty code ends there without a request.
    if (callbacks_.countryChanged)
        callbacks_.countryChanged(code);
    if (callbacks_.provinceChanged)
        callbacks_.provinceChanged(std::nullopt);
    provinces_.clear();
    country_ = code;
    province_.reset();
    countryBox_->setCurrentIndex(countryBox_->findData(code));
    fillProvinces();
    if (!code.isEmpty())
        loadProvinces(code);
}

void AddressLeadsWidget::chooseProvince(const QString& code)
{
    if (callbacks_.provinceChanged)
        callbacks_.provinceChanged(code);
    province_ = code;
    provBox_->setCurrentIndex(provBox_->findData(code));
}

// The country is taken by value because the coroutine frame must keep it past the wait for the
// comparison. If "CA" is chosen and then "US", the reply for "CA" finds country_ at "US" and
// changes nothing.
QCoro::Task<> AddressLeadsWidget::loadProvinces(QString country)
{
    QPointer<AddressLeadsWidget> self(this);
    auto read = GetListApi::fetchProvinces(country, ui::speaksOn(this));
    LookupList list = co_await read;
    if (!self)
        co_return;
    // A reply for a country no longer chosen is dropped.
    if (country_ != country)
        co_return;
    provinces_ = std::move(list.items);
    fillProvinces();
}

boost::json::object AddressLeadsWidget::value() const
{
    const auto code = [](const std::optional<QString>& value) {
        return value ? boost::json::value(value->toStdString()) : boost::json::value(nullptr);
    };
    boost::json::object address;
    address["prov"] = code(province_);
    // The indexes follow the order of the addField() calls in the constructor, not the order of
    // the keys here.
    address["city"] = fields_[3]->text().toStdString();
    address["country"] = code(country_);
    address["unit"] = fields_[0]->text().toStdString();
    address["department"] = fields_[2]->text().toStdString();
    address["branch"] = fields_[1]->text().toStdString();
    address["postal"] = fields_[4]->text().toStdString();
    return address;
}
