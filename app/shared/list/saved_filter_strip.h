#pragma once
// The row of saved filters above a module list (SMS, tickets, leads, tasks): the list's search field in
// a slot 50 pixels wide while closed and 300 while open, the filter-editor icon, "All", and one chip per
// SavedFilter record ({"id", "name", "active", "filter"}), filled dark when its "active" is 1 (or "All"
// when setAllSelected(true)), outlined otherwise. A chip's close mark asks "Delete Filter" and, when
// the user confirms, removes that chip and reports it. The strip only draws and reports: the list runs
// the Filter calls (and the shared saved-filter rules) on its signals.
//
//     auto* strip = new SavedFilterStrip;
//     strip->setSearchField(screen->searchField());
//     strip->setFilters(savedFilters);
//     connect(strip, &SavedFilterStrip::filterTapped, ...);      // activate and reload
//     connect(strip, &SavedFilterStrip::deleteConfirmed, ...);   // Filter::deleteFilter
//     screen->setHeaderWidget(strip);

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;

class SavedFilterStrip final : public QWidget {
    Q_OBJECT
public:
    explicit SavedFilterStrip(QWidget* parent = nullptr);

    // The chips, one per record, in order; each highlighted when its "active" is 1.
    void setFilters(const boost::json::array& savedFilters);
    const boost::json::array& filters() const { return filters_; }
    void setAllSelected(bool selected);
    bool isAllSelected() const { return allSelected_; }
    // Puts the search field in the strip's first slot (takes it); a SearchFieldWithFilter widens the
    // slot while it is open.
    void setSearchField(QWidget* field);

    QAbstractButton* allChip() const { return all_; }
    QAbstractButton* editorButton() const { return editor_; }
    // The chip and close mark of a filter id (as text); nullptr when none.
    QAbstractButton* chip(const QString& id) const;
    QAbstractButton* closeMark(const QString& id) const;
    // Whether the chip of the id is drawn highlighted.
    bool isHighlighted(const QString& id) const;

signals:
    void editorTapped();
    void allTapped();
    void filterTapped(const QString& id);
    // The user confirmed "Delete Filter" for the chip; it is already gone from the strip.
    void deleteConfirmed(const QString& id);

private:
    void rebuildChips();
    QCoro::Task<> askToDelete(QString id);

    boost::json::array filters_;
    bool allSelected_ = false;
    QWidget* searchSlot_;
    QAbstractButton* editor_;
    QAbstractButton* all_;
    QWidget* chips_;
    QHBoxLayout* chipRow_;
};
