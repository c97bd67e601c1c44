#pragma once
// The international phone-number field: a country button (ISO code and dial code) that opens a searchable
// country list, the number itself, and the message shown while the number's length does not suit the
// country. Every change reports the complete number ("+" + dial code + digits).

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace phone {
struct Country;
}

struct PhoneNumberFieldOptions {
    QString label = QStringLiteral("Phone Number");
    QString initialCountry = QStringLiteral("US");
    QString searchHint = QStringLiteral("Search country");
    QString invalidMessage = QStringLiteral("Invalid Mobile Number");
};

class PhoneNumberField final : public QWidget {
    Q_OBJECT
public:
    explicit PhoneNumberField(PhoneNumberFieldOptions options = {}, QWidget* parent = nullptr);

    const phone::Country& country() const { return *country_; }
    void setCountry(const QString& iso);
    QLineEdit* numberEdit() const { return edit_; }
    QPushButton* countryButton() const { return countryButton_; }
    // The complete number; empty while no digit is typed.
    QString completeNumber() const;
    // The message shown, empty while the number suits the country (or is empty).
    QString errorText() const;

signals:
    void numberChanged(const QString& completeNumber);

private:
    void update();
    void chooseCountry();

    PhoneNumberFieldOptions options_;
    const phone::Country* country_ = nullptr;
    QPushButton* countryButton_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* error_ = nullptr;
};

// The country list behind the field's country button: a search field and the matching countries.
class CountryPickerDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CountryPickerDialog(const QString& searchHint, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return search_; }
    QListWidget* list() const { return list_; }
    // The ISO code chosen; empty until one is.
    QString chosen() const { return chosen_; }

private:
    void fill(const QString& text);

    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QString chosen_;
};
