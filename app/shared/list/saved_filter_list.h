#pragma once
// The saved filters of a module list (leads, tasks): the strip of chips in the list's header, the
// model's saved filters and its active one read from the server, and the list's page read under the
// active filter's key with only its non-empty criteria.
//  - Start: the saved filters, then the active one, then the first fetch ("<Model>F0P1" and "All"
//    when the server reports none active).
//  - A chip: becomes the only active one (on the server too), its page is fetched, the chips reload.
//  - "All": no filter active (on the server too), "<Model>F0P1" fetched, the chips reload.
//  - A chip's cross: the filter is deleted; the rows stay until the next fetch.
//  - The refresh action: the saved filters and the active one again, then a fetch.
// Only the latest fetch is shown (the loader's rule); a chip's fetch is not started once another chip
// or "All" took its place while the activation was on its way.
//
//     auto* filters = new SavedFilterList(screen, "Leads", [] { return new LeadsCreateFilterScreen; });
//     filters->start();

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class ModuleListScreen;
class SavedFilterChips;
class SavedFilterStrip;

class SavedFilterList final : public QObject {
    Q_OBJECT
public:
    // `editor` builds the list's filter editor, pushed by the strip's filter icon.
    SavedFilterList(ModuleListScreen* screen, const QString& model, std::function<QWidget*()> editor);

    SavedFilterChips* chips() const { return chips_; }
    SavedFilterStrip* strip() const { return strip_; }

    // The first load (without waiting).
    void start();
    // The refresh action; completes once the page is in.
    QCoro::Task<> refresh();
    // A chip's tap and "All"; complete once the page is in.
    QCoro::Task<> activate(QString filterId);
    QCoro::Task<> showAll();

private:
    QCoro::Task<> initialize();
    void sync();

    ModuleListScreen* screen_;
    SavedFilterChips* chips_;
    SavedFilterStrip* strip_;
};
