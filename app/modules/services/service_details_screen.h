#pragma once
// One service as it was handed over: name, category and active flag, description, type and price,
// invoice footer (both HTML) and the creation date. The bar's back arrow puts a new service list in its
// place, its pencil opens the edit form; the back request refreshes the list below and closes.

#include "modules/services/service_view_screen.h"
#include "ui/navigator.h"

#include <boost/json/object.hpp>

#include <QWidget>

class ServiceDetailsScreen final : public QWidget, public ui::BackRequestHandler {
    Q_OBJECT
public:
    ServiceDetailsScreen(boost::json::object service, services::Refresh refresh, QWidget* parent = nullptr);

    const boost::json::object& service() const { return service_; }
    // The shown text of a box ("Name", "Category", "Active", "Type", "Price", "Created Date").
    QString shown(const QString& what) const;

    Answer backRequested() override;

private:
    boost::json::object service_;
    services::Refresh refresh_;
};
