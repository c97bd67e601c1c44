#pragma once
// The team screens the team list and the details open: a team's details and the team form.

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

class QWidget;

namespace staff {

QWidget* teamDetailsScreen(const boost::json::object& team);
QWidget* teamFormScreen(const QString& title, const std::optional<boost::json::object>& team);

} // namespace staff
