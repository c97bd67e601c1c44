#pragma once
// The saved-filter chips of a list screen (tickets, leads, tasks, SMS conversations): the model's saved
// filters with "All", the active one, applying, resetting and deleting, and the list request of the
// active filter.

#include "Api/api_types.h"
#include "Api/write_outcome.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class SavedFilterChips final : public QObject {
    Q_OBJECT
public:
    // `model`: the list's server model ("Ticket", "Leads", "Task", "Chatgroup").
    explicit SavedFilterChips(QString model, QObject* parent = nullptr);

    static constexpr const char* allId = "0";

    QString model() const { return model_; }
    // The saved filters, in the server's order.
    const boost::json::array& filters() const { return filters_; }
    // The active filter's id, allId for "All".
    QString activeId() const { return activeId_; }
    // The active saved filter: its chip, or the server's answer for the active filter when the chips
    // could not be read; none under "All".
    const boost::json::object* activeFilter() const;

    // Reads the saved filters and the active one; none reported active is "All".
    QCoro::Task<> load(QString token);
    // Reads the saved filters again; the active id stays.
    QCoro::Task<> loadFilters(QString token);
    // That chip alone becomes active, on the server too.
    QCoro::Task<> apply(QString token, QString filterId);
    // "All": no filter active, on the server too (also when none was reported active).
    QCoro::Task<> resetAll();
    // Removes the chip at once; a refused delete brings it back where it was.
    QCoro::Task<WriteOutcome> remove(QString token, QString filterId);

    // The list request of a page under the active filter: only the entries of its four lists whose
    // "value" is present and not empty, each list only when something is left, and its key
    // "<Model>F<id>P<page>".
    ListQuery query(int page = 1) const;
    QString dataKey(int page = 1) const;

signals:
    void changed();

private:
    void markActive();

    QString model_;
    boost::json::array filters_;
    boost::json::object active_; // the active filter as the server last reported it
    int removals_ = 0;           // chips removed here: a read sent before one of them is out of date
    QString activeId_ = QString::fromLatin1(allId);
};
