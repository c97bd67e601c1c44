/*
 * Builds the phone entry row and the searchable country dialog behind its button. A new country
 * and an edit of the digits follow the same path: update() refreshes the button text and the
 * length message, then numberChanged() carries the normalized number. The dialog hands back only
 * an ISO code, which setCountry() looks up again. The current country is a pointer obtained from
 * that lookup; after construction it is dereferenced without a null check, so it may only be
 * replaced by another non-null one.
 */
#include "widgets/formFields/phone_number_field.h"

#include "shared/network/styles/colors.h"
#include "shared/screen_parts/phone_number.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString countryText(const phone::Country& country)
{
    // The dial code gets its plus sign here: "US" with dial code 1 reads "US +1".
    return QStringLiteral("%1 +%2").arg(QLatin1StringView(country.iso)).arg(country.dialCode);
}

} // namespace

PhoneNumberField::PhoneNumberField(PhoneNumberFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    country_ = phone::countryByIso(options_.initialCountry);
    // An unknown initial country falls back to the United States. This has to happen before the
    // update() that ends the constructor, which dereferences country_.
    if (!country_)
        country_ = phone::countryByIso(u"US");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = ui::plainLabel(options_.label, this);
    ui::setRole(label, "field-label");
    column->addWidget(label);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    countryButton_ = new QPushButton(this);
    countryButton_->setObjectName(QStringLiteral("phoneCountry"));
    countryButton_->setCursor(Qt::PointingHandCursor);
    ui::setRole(countryButton_, "phone-country");
    connect(countryButton_, &QPushButton::clicked, this, &PhoneNumberField::chooseCountry);
    row->addWidget(countryButton_);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("phoneNumber"));
    edit_->setPlaceholderText(options_.label);
    edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    edit_->setLayoutDirection(Qt::LeftToRight); // numbers read left to right in Arabic too
    ui::setRole(edit_, "phone-number");
    // The handler reaches error_ through update(), and error_ is created further down, so no text
    // may be put into the edit before then.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        update();
        emit numberChanged(completeNumber());
    });
    row->addWidget(edit_, 1);
    column->addLayout(row);

    error_ = ui::plainLabel({}, this);
    error_->setObjectName(QStringLiteral("phoneError"));
    ui::setRole(error_, "phone-error");
    column->addWidget(error_);
    update();
}

void PhoneNumberField::setCountry(const QString& iso)
{
    // An unknown code or the country already held changes nothing and emits nothing.
    if (const auto* country = phone::countryByIso(iso); country && country != country_) {
        country_ = country;
        update();
        emit numberChanged(completeNumber());
    }
}

QString PhoneNumberField::completeNumber() const
{
    return normalizePhoneNumber(*country_, edit_->text());
}

QString PhoneNumberField::errorText() const
{
    // Only the two length failures bring up the message; any other result leaves it empty.
    const auto length = phone::checkLength(*country_, edit_->text());
    return length == phone::Length::TooShort || length == phone::Length::TooLong ? options_.invalidMessage : QString();
}

// Hides QWidget::update(): inside this class the call refreshes the texts and does not merely
// schedule a repaint.
void PhoneNumberField::update()
{
    countryButton_->setText(countryText(*country_));
    countryButton_->setAccessibleName(QString::fromUtf8(country_->name));
    const QString message = errorText();
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void PhoneNumberField::chooseCountry()
{
    auto* dialog = new CountryPickerDialog(options_.searchHint, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the choice arrives through accepted(). Deletion on close is
    // deferred to the event loop, which keeps the dialog readable in this handler.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setCountry(dialog->chosen()); });
    dialog->open();
}

CountryPickerDialog::CountryPickerDialog(const QString& searchHint, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("countryPicker"));
    setWindowTitle(searchHint);
    resize(320, 420);
    auto* column = new QVBoxLayout(this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(searchHint);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    list_ = new QListWidget(this);
    column->addWidget(list_, 1);
    connect(search_, &QLineEdit::textChanged, this, &CountryPickerDialog::fill);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Stored before accept(), because accept() emits the signal whose handler reads chosen().
        chosen_ = item->data(Qt::UserRole).toString();
        accept();
    });
    // Passes a click on to the activation signal, so one click chooses just as activating with the
    // keyboard does.
    connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);
    // textChanged has not fired yet, so the first list is filled by hand.
    fill({});
}

void CountryPickerDialog::fill(const QString& text)
{
    list_->clear();
    for (const phone::Country* country : phone::searchCountries(text)) {
        // Creating the item with the list as parent appends it and gives the list ownership; the
        // next clear() deletes it.
        auto* item = new QListWidgetItem(QStringLiteral("%1  (%2)").arg(QString::fromUtf8(country->name), countryText(*country)), list_);
        item->setData(Qt::UserRole, QString::fromLatin1(country->iso));
    }
}
