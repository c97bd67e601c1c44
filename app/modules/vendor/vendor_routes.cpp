#include "modules/vendor/vendor_routes.h"

#include "ui/placeholder_screen.h"

#include <boost/json/object.hpp>

#include <QString>

namespace vendors {

QWidget* vendorDetailsScreen(const boost::json::object& vendor)
{
    return ui::placeholderScreen(QStringLiteral("VendorDetailsScreen"), vendor);
}

QWidget* createVendorScreen()
{
    return ui::placeholderScreen(QStringLiteral("VendorCreateScreen"));
}

} // namespace vendors
