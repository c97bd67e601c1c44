/*
 * Hides the concrete vendor screens behind QWidget pointers; each call builds a new screen and
 * passes no parent.
 */
#include "modules/vendor/vendor_routes.h"

#include "modules/vendor/vendor_details_screen.h"
#include "modules/vendor/vendor_forms.h"

#include <boost/json/object.hpp>

namespace vendors {

QWidget* vendorDetailsScreen(const boost::json::object& vendor)
{
    return new VendorDetailsScreen(vendor);
}

QWidget* createVendorScreen()
{
    return new VendorCreateScreen;
}

} // namespace vendors
