#pragma once
// Saved filters of the ticket, lead, task and SMS-conversation lists. The server keeps them and
// remembers which one is active for each model. No call shows anything: the reads give an empty list
// or map on any failure, the writes answer a WriteOutcome, and their diagnostics go to the debug console.

#include "Api/write_outcome.h"
#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

// One saved filter: {"name", "filter_model": "App\Models\<Model>", "user_id", "filter": {"period",
// "search", "filters", "sorting"}}; as the server returns it also "id" and "active" (1 or 0).
using SavedFilter = boost::json::object;

class Filter {
public:
    // "App\Models\" + the server model name ("Ticket", "Leads", "Task", "Chatgroup").
    static QString filterModel(const QString& model);

    // The model's saved filters; an empty list on any failure.
    static QCoro::Task<boost::json::array> getFilter(QString token, QString model);
    // The model's active filter; an empty map when none is active or on any failure.
    static QCoro::Task<SavedFilter> getActiveFilter(QString token, QString model);
    // Stores a new filter; stored when the server answers 200 or 201 with a JSON object or no body.
    static QCoro::Task<WriteOutcome> createFilter(QString token, SavedFilter filter);
    static QCoro::Task<WriteOutcome> deleteFilter(QString token, QString filterId);
    // Makes the filter the model's active one ("0": none).
    static QCoro::Task<WriteOutcome> setActiveFilter(QString token, QString model, QString filterId);
    // Leaves the model without an active filter; filterModel is "App\Models\<Model>". Uses the stored
    // token.
    static QCoro::Task<WriteOutcome> resetAllFilter(QString filterModel);
};
