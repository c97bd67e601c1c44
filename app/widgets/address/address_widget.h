#pragma once
// One extra address of a customer or vendor form: "Unit", "Address" and "City" fields, a "Country"
// drop-down, a "Prov" drop-down that follows the chosen country, a "Postal" field and "Remove Address".
// The row keeps its country and province codes and reports the user's picks; the form reads the address
// back from the row when it saves. A code that is not among the items is kept and saved unchanged.
//
// Provinces: the row shows the given list until its own lookup for the preset country has answered, and
// asks again at every change of country (the province is cleared at once). A reply for a country that is
// no longer the chosen one is dropped; a failed lookup leaves the list empty, a refused burst also shows
// the rate-limit message.

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CustomTextFormField;
class LabelledDropdown;
class QLineEdit;
class QPushButton;

class AddressWidget final : public QWidget {
    Q_OBJECT
public:
    using CodeCallback = std::function<void(std::optional<QString>)>;
    struct Options {
        std::function<void()> onRemove;
        CodeCallback onProvChanged;    // the picked province; none when the country changes
        CodeCallback onCountryChanged; // the picked country
        std::optional<QString> prov;
        std::optional<QString> country;
        boost::json::array countries;
        boost::json::array provinces; // shown until the row's own lookup has answered
        // The four fields' starting texts.
        QString unit, address, postal, city;
    };

    explicit AddressWidget(Options options, QWidget* parent = nullptr);

    const std::optional<QString>& prov() const { return prov_; }
    const std::optional<QString>& country() const { return country_; }
    QLineEdit* unitController() const;
    QLineEdit* addressController() const;
    QLineEdit* postalController() const;
    QLineEdit* cityController() const;

    // The country choices (a row made before the form's list arrived gets it when it arrives).
    void setCountries(const boost::json::array& countries);
    const boost::json::array& provinces() const { return provinces_; }

    LabelledDropdown* countryDropdown() const { return countryBox_; }
    LabelledDropdown* provinceDropdown() const { return provBox_; }
    QPushButton* removeButton() const { return remove_; }

    // Picks a country or a province as the user does.
    void changeCountry(std::optional<QString> country);
    void changeProvince(std::optional<QString> prov);

signals:
    // The shown province list changed.
    void provincesChanged();

private:
    QCoro::Task<> getCountries();
    QCoro::Task<> loadProvinces(QString country);
    void showProvinces(boost::json::array provinces);

    Options options_;
    std::optional<QString> prov_;
    std::optional<QString> country_;
    boost::json::array provinces_;
    CustomTextFormField* unit_;
    CustomTextFormField* address_;
    CustomTextFormField* city_;
    CustomTextFormField* postal_;
    LabelledDropdown* countryBox_;
    LabelledDropdown* provBox_;
    QPushButton* remove_;
};
