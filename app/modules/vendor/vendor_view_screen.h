#pragma once
// The vendor list: every vendor of the tenant as a grid of cards, searched on one chosen attribute, a
// card's tap opening the vendor's details and the add action the new-vendor form. The reference member
// of the entity lists (ModuleListScreen driven by the module's values).

#include "shared/list/entity_parts.h"
#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QString>

class QLabel;

class VendorViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("VendorForm");

    explicit VendorViewScreen(QWidget* parent = nullptr);
};

// One vendor's card: the name, e-mail and phone, and the creation date; alternating colours.
class VendorCard final : public entity::RecordCard {
    Q_OBJECT
public:
    explicit VendorCard(QWidget* parent = nullptr);
    void bind(const boost::json::object& record, int position);

    QString title() const;
    QString email() const;
    QString phone() const;
    QString date() const;
    bool isDark() const { return dark_; } // the main-colour border of even positions

private:
    entity::ElidedLabel* title_;
    entity::ElidedLabel* email_;
    entity::ElidedLabel* phone_;
    entity::ElidedLabel* date_;
    bool dark_ = true;
};
