#pragma once
// The lead list: the first page of leads of the user's active saved lead filter as a grid of cards,
// with the saved-filter chips, "All", the lead filter editor and a search over the loaded leads. A card
// opens the lead's details; the bar's add button and the empty view open the new-lead form.

#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QFrame>

class QLabel;
class SavedFilterList;

class LeadsViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Leads");

    explicit LeadsViewScreen(QWidget* parent = nullptr);

    SavedFilterList* savedFilters() const { return filters_; }
    // The lead states ({"id": "name"}), from "getLeadsStatus"; empty until they arrive.
    const boost::json::object& leadStates() const { return states_; }
    // The name of a lead's state; "N/A" when unknown.
    QString getNameById(const QString& id) const;

public slots:
    // Loads page 1 again (the new-lead form's on-created callback).
    void fetchData();

private:
    QCoro::Task<> fetchStatus();
    QWidget* newLeadScreen();

    SavedFilterList* filters_ = nullptr;
    boost::json::object states_;
};

// One lead's card; the grid binds it to whichever record is in view.
class LeadCard final : public QFrame {
    Q_OBJECT
public:
    LeadCard(const LeadsViewScreen* screen, QWidget* parent = nullptr);
    void bind(const boost::json::object& record, int position);

    QString name() const;
    QString email() const;
    QString phone() const;
    QString state() const;

private:
    const LeadsViewScreen* screen_;
    QLabel* name_;
    QLabel* email_;
    QLabel* phone_;
    QLabel* state_;
};
