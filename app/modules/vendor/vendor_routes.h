#pragma once
// The vendor screens the vendor list opens: the details of a vendor and the new-vendor form.

#include <boost/json/fwd.hpp>

class QWidget;

namespace vendors {

QWidget* vendorDetailsScreen(const boost::json::object& vendor);
QWidget* createVendorScreen();

} // namespace vendors
