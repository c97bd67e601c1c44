#pragma once
// The service catalogue list, a member of the entity lists: a card per service (name; category, price
// and type), searched on one attribute; a tap opens the service's details, the add action the
// new-service form, each handed the list's refresh.

#include "shared/list/entity_parts.h"
#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace services {

// The list's refresh as the details screen and the form run it (a closed list refreshes nothing).
using Refresh = std::function<QCoro::Task<>()>;

// The five stored type values, in the order the forms offer them.
extern const QStringList typeValues;
// The shown text of one of the five; none for any other value.
std::optional<QString> typeText(const QString& value);
// The card's type text: the shown text, else the value itself (empty without a type).
QString cardTypeText(const boost::json::object& service);
// The details' type text: the shown text, else "N/A".
QString detailsTypeText(const boost::json::object& service);

} // namespace services

class ServiceViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Service");

    explicit ServiceViewScreen(QWidget* parent = nullptr);

    // Fetches the page again; completes when the answer is applied.
    QCoro::Task<> fetchData();
    // fetchData as an operation handed to other screens.
    services::Refresh refreshOperation();
};

class ServiceCard final : public entity::RecordCard {
    Q_OBJECT
public:
    explicit ServiceCard(QWidget* parent = nullptr);
    void bind(const boost::json::object& record, int position);

    // The text under a caption: "Name", "Category", "Price", "Type".
    QString value(const QString& caption) const;

private:
    entity::ElidedLabel* name_;
    entity::ElidedLabel* category_;
    entity::ElidedLabel* price_;
    entity::ElidedLabel* type_;
};
