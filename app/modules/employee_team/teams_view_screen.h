#pragma once
// The team list: every team as a card (name, description, manager by name, members in a small box of
// its own that scrolls), no search. The employee names ("getEmployeesList") are read first, then the
// page. A tap opens the team's details, the add actions the new-team form.

#include "shared/list/entity_parts.h"
#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class QLabel;
class QVBoxLayout;
class TextCustomfield;

class TeamsViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Team");
    // Time-out of the employee names' request (a silent server leaves every manager "N/A"); tests
    // shorten it.
    static inline std::chrono::milliseconds namesTimeout{60'000};

    explicit TeamsViewScreen(QWidget* parent = nullptr);

    QCoro::Task<> initialFetch();
    QCoro::Task<> getEmployeesList();
    // The employee's name; "N/A" when the id is not among the names.
    QString getNameById(const QString& id) const;
    const boost::json::object& employeeNames() const { return names_; }

private:
    boost::json::object names_;
};

class TeamCard final : public entity::RecordCard {
    Q_OBJECT
public:
    explicit TeamCard(const TeamsViewScreen* list, QWidget* parent = nullptr);
    void bind(const boost::json::object& team, int position);

    QString name() const;
    QString description() const;
    QString manager() const;
    QStringList members() const;
    QWidget* membersBox() const { return membersBox_; }

private:
    const TeamsViewScreen* list_;
    entity::ElidedLabel* name_;
    TextCustomfield* description_;
    TextCustomfield* manager_;
    QWidget* membersBox_;
    QVBoxLayout* memberRows_;
};
