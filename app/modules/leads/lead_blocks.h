#pragma once
// The repeated blocks of the lead screens: a contact person (editable in the forms, read-only on the
// details) and the read-only view of an extra address.

#include <boost/json/object.hpp>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class CustomTextFormField;
class QLabel;

// Name, Email, Title and Phone, each checked for an empty text; the forms add "Remove Contact Person".
class ContactPersonWidget : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Form, Edit, Details };

    // `contact` fills the fields ({"name", "email", "title", "phone"}, any absent); `onRemove` is the
    // forms' remove callback (none on the details).
    ContactPersonWidget(Mode mode, const boost::json::object& contact = {}, std::function<void()> onRemove = {},
                        QWidget* parent = nullptr);

    // {"name", "email", "title", "phone"}: the fields' texts.
    boost::json::object value() const;
    CustomTextFormField* field(const QString& label) const;

private:
    QList<CustomTextFormField*> fields_;
};

// One stored extra address, read-only: Unit, Branch, Department, City, Province (the name of "prov"
// among the provinces of "country", "prov" itself when none matches, empty without a country),
// Country, Postal Code. A progress indicator shows until the provinces are read.
class AddressLeadsViewWidget : public QWidget {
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
