#pragma once
// The repeated blocks of the lead screens: the page of a screen that loads its record, a contact person
// (editable in the forms, read-only on the details) and the read-only view of an extra address.

#include "widgets/formFields/custom_text_form_field.h"

#include <boost/json/object.hpp>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace leads {

// The page of a lead screen that loads its record: `bar` over a stack of a progress ring (page 0, while
// the record is on its way) and a scrolling column for the record (page 1; margins 16, spacing 10).
struct LoadingPage {
    QStackedWidget* pages;
    QVBoxLayout* column;
};
LoadingPage loadingPage(QWidget* screen, QWidget* bar);

// The thin running bar that stands in for a button or a page while something is on its way.
QProgressBar* busyBar(QWidget* parent);

// The labelled field of the lead edit form and the lead details: an outlined field with its label in
// the main colour and at most 255 characters, always editable with black text in the edit form, always
// read-only with its text in the main colour on the details.
class CustomTextFormField : public ::CustomTextFormField {
    Q_OBJECT
public:
    enum class Mode { Edit, Details };

    CustomTextFormField(Mode mode, const QString& label, Validator validator = {}, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }

private:
    Mode mode_;
};

} // namespace leads

// Name, Email, Title and Phone, each checked for an empty text; the forms add "Remove Contact Person".
// The new-lead form's block uses the shared field, the edit form's and the details' the lead field.
class ContactPersonWidget final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Form, Edit, Details };

    // `contact` fills the fields ({"name", "email", "title", "phone"}, any absent); `onRemove` is the
    // forms' remove callback (none on the details).
    ContactPersonWidget(Mode mode, const boost::json::object& contact = {}, std::function<void()> onRemove = {}, QWidget* parent = nullptr);

    // {"name", "email", "title", "phone"}: the fields' texts.
    boost::json::object value() const;
    ::CustomTextFormField* field(const QString& label) const;

private:
    QList<::CustomTextFormField*> fields_;
};

// One stored extra address, read-only: Unit, Branch, Department, City, Province (the name of "prov"
// among the provinces of "country", "prov" itself when none matches, empty without a country),
// Country, Postal Code. A progress indicator shows until the provinces are read.
class AddressLeadsViewWidget final : public QWidget {
    Q_OBJECT
public:
    explicit AddressLeadsViewWidget(boost::json::object address, QWidget* parent = nullptr);

    // The province shown for a stored "prov" and the provinces read ({"id", "name"} items).
    static QString provinceText(const boost::json::object& address, const boost::json::array& provinces);
    // The text of a box ("Unit", "Province" …); empty until the provinces are read.
    QString value(const QString& label) const;
    bool isLoading() const;

private:
    QCoro::Task<> load();

    boost::json::object address_;
    QWidget* body_ = nullptr;
    QWidget* busy_ = nullptr;
};

class QComboBox;

// One extra address in the lead forms: Unit, Main Branch, Department, City, Country, Prov, Postal and
// "Remove Address". The country list is the one given at creation; a province reply is applied only
// while its country is still the chosen one.
class AddressLeadsWidget final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString& country)> countryChanged;
        std::function<void(const std::optional<QString>& province)> provinceChanged;
        std::function<void()> remove;
    };

    AddressLeadsWidget(const boost::json::object& address, boost::json::object countries, std::optional<QString> country,
                       std::optional<QString> province, Callbacks callbacks, QWidget* parent = nullptr);

    // {"prov", "city", "country", "unit", "department", "branch", "postal"}; none chosen: null.
    boost::json::object value() const;
    std::optional<QString> country() const { return country_; }
    std::optional<QString> province() const { return province_; }
    // Gives the block the form's country list when it had none.
    void setCountries(const boost::json::object& countries);
    // Chooses a country as the user does.
    void chooseCountry(const QString& code);
    void chooseProvince(const QString& code);
    QComboBox* provinceBox() const { return provBox_; }
    QComboBox* countryBox() const { return countryBox_; }

private:
    QCoro::Task<> loadProvinces(QString country);
    void fillCountries();
    void fillProvinces();

    boost::json::object countries_;
    boost::json::array provinces_;
    std::optional<QString> country_, province_;
    Callbacks callbacks_;
    QList<::CustomTextFormField*> fields_;
    QComboBox* countryBox_;
    QComboBox* provBox_;
    bool filling_ = false;
};
