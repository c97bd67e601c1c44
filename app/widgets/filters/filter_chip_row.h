#pragma once
// The row of saved-filter chips above a list: "All" and one chip per saved filter, the active one
// highlighted. A tap applies a chip (or "All"), its cross deletes it; the list reloads on `applied`.

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class SavedFilterChips;

class FilterChipRow final : public QWidget {
    Q_OBJECT
public:
    explicit FilterChipRow(SavedFilterChips* chips, QWidget* parent = nullptr);

    SavedFilterChips* chips() const { return chips_; }
    // The chip of a filter id ("0": "All"); nullptr when not shown.
    QPushButton* chip(const QString& filterId) const;
    QPushButton* deleteButton(const QString& filterId) const;

signals:
    void applied(); // the active filter changed: reload the list

private:
    void rebuild();

    SavedFilterChips* chips_;
    QHBoxLayout* row_ = nullptr;
};
