#pragma once
// The service contacts list, a member of the entity lists: a card per contact (company; purpose, phone
// and contact person; creation date), all in one fill; a tap opens the contact's details, the add
// action the new-contact form.

#include "shared/list/entity_parts.h"
#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QString>

class QLabel;

class ServiceContactViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("ServicesContacts");

    explicit ServiceContactViewScreen(QWidget* parent = nullptr);
};

class ServiceContactCard final : public entity::RecordCard {
    Q_OBJECT
public:
    explicit ServiceContactCard(QWidget* parent = nullptr);
    void bind(const boost::json::object& record, int position);

    // The shown text of "company", "what_for", "phone", "contact_name", "date".
    QString value(const QString& part) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideCompany();

    QLabel* company_;
    entity::ElidedLabel* whatFor_;
    entity::ElidedLabel* phone_;
    entity::ElidedLabel* contact_;
    entity::ElidedLabel* date_;
};
