#pragma once
// One team, read-only: name, description, the manager by name (once the employees lookup has arrived)
// and the members, one per line. The pencil opens the team form; back puts a new team list in place.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

class TeamDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TeamDetailsScreen(boost::json::object team, QWidget* parent = nullptr);

    QCoro::Task<> prepareList();
    // The "name" of the first lookup entry whose "id" reads as the id; "N/A" when none does.
    QString getEmployeeName(std::int64_t id) const;
    // "N/A" for an absent, null or empty value, else its text form.
    static QString returnSafe(const boost::json::value* value);

    // The shown text of a box by its caption ("Name", "Team Description", "Manager", "Employees").
    QString shown(const QString& caption) const;

signals:
    void lookupArrived();

private:
    void showManager();

    boost::json::object team_;
    boost::json::array employees_;
    QLabel* manager_ = nullptr;
};
