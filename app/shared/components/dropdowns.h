#pragma once
// The searchable single-choice box and its selection dialog. Items are maps with the text "id" and
// the shown "name" (the shape of a lookup item).

#include <boost/json/array.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace constants {

// A tappable box showing the name of the first item whose "id" is selectedId, or "Select " + label in a
// muted colour. A tap opens showSingleSelectionDialog and then calls onChanged with its result, also
// when it was dismissed (no value).
QWidget* buildSingleDropdown(QWidget* context, const boost::json::array& items, const QString& label,
                             std::function<void(std::optional<QString>)> onChanged, std::optional<QString> selectedId);

// A modal dialog titled with the label: a search field over the list of items; answers the chosen
// item's "id", or none when dismissed.
QCoro::Task<std::optional<QString>> showSingleSelectionDialog(QWidget* context, boost::json::array items, std::optional<QString> selectedId,
                                                              QString label);

} // namespace constants
