#pragma once
// The frame every module list screen is built on: the list bar (CustomScreenBar with a refresh action,
// F5 too), the side menu and the notification drawer, a header row (the search field, or a strip of
// saved filters the screen adds), the empty view, a placeholder while the first page loads, and the
// rows in a CardGridView over a RecordSearchProxy over the RecordListLoader's model. On an error the
// whole screen is components::rateLimitDialog.
//
// A module list fills the options and supplies its card (or reads the model into a table):
//
//     class LeadsViewScreen : public ModuleListScreen {
//     public:
//         LeadsViewScreen() : ModuleListScreen({
//             .loader = {.model = "Leads"},
//             .iconPath = "assets/icons/leads.svg", .entityName = "Leads",
//             .addScreenBuilder = [] { return new LeadsCreateScreen; }, .showAddButton = true,
//             .searchKeys = {{"name", "Name"}, {"email", "Email"}}, .initialSearchKey = "name",
//             .grid = {.columnsForWidth = [](int w) { return std::clamp(w / 350, 1, 4); },
//                      .createCard = [](QWidget* p) { return new LeadCard(p); },
//                      .bindCard = [](QWidget* c, const boost::json::object& r, int i) { ... }},
//             .onOpen = [this](const boost::json::object& record) {
//                 openDetails(routes::create(route::LeadDetailsScreen, record)); },
//         }) { start(); }
//     };
//
// Buttons drawn inside a row belong to the shared row-actions delegate (shared/components/row_actions),
// bound by the card or table the screen supplies, not by this frame.

#include "shared/components/generic_table.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/record_list_loader.h"
#include "shared/network/styles/colors.h"
#include "widgets/search/search_field_with_filter.h"

#include <boost/json/object.hpp>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;
class QHBoxLayout;
class RecordSearchProxy;
class MessageNoDataScreen;

namespace ui {
class ScreenFrame;
}

class ModuleListScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        RecordListLoader::Options loader;
        QString iconPath;   // the bar's title icon and the empty view's icon
        QString entityName; // the empty view's subject ("Customers")
        std::function<QWidget*()> addScreenBuilder;
        bool showAddButton = false;
        std::optional<bool> showEmptyAddButton; // the empty view's button; none: as showAddButton
        // The search field's keys and labels; none: no search field.
        QList<SearchFieldWithFilter::FilterOption> searchKeys;
        QString initialSearchKey;
        CardGridView::Options grid;
        int placeholderHeight = 100;             // the animated card shown while the first page loads
        int bodyGap = 16;                        // between the header (or the empty view) and the rows
        QColor background = ColorManager::white; // behind the rows
        // A tap on a row; openDetails() pushes the details screen in a fresh CubitAppScope.
        std::function<void(const boost::json::object& record)> onOpen;
        // The refresh action (F5, the bar's button) in place of reading page 1 again with the rows kept.
        std::function<void()> onRefresh;
        // Wide windows: once the list area is wider than `above` (0: never), the rows show as a
        // GenericTableWidget with these headers, one row per record, a tap on a row running onOpen.
        struct Table {
            int above = 0;
            QStringList headers;
            std::function<TableRow(const boost::json::object& record)> row;
            bool byWindowWidth = false; // compare the window's width with `above`, not the list area's
        } table;
        // The search field stays over an empty list too (lists whose search is always present).
        bool searchWhenEmpty = false;
    };

    explicit ModuleListScreen(Options options, QWidget* parent = nullptr);
    ~ModuleListScreen() override;

    RecordListLoader* loader() const { return loader_; }
    RecordSearchProxy* proxy() const { return proxy_; }
    CardGridView* grid() const { return grid_; }
    // The table shown on wide windows; nullptr while the grid shows.
    GenericTableWidget* table() const { return table_; }
    // The width the rows have (the list area inside the margins).
    int listWidth() const;
    SearchFieldWithFilter* searchField() const { return search_; }
    MessageNoDataScreen* emptyView() const { return empty_; }
    QWidget* placeholder() const { return placeholder_; }
    // The server-busy page, made when the first error shows; nullptr before.
    QWidget* errorPage() const { return errorPage_; }
    ui::ScreenFrame* frame() const { return frame_; }

    // A widget shown in the header row before the search field (the saved-filter strip), taking the
    // row's free width, or after it. Takes it.
    void setHeaderWidget(QWidget* widget, bool afterSearch = false);

    // Starts the first fetch without waiting. Call once the subclass is ready. A cached first page is
    // put in once the screen has painted (its frame first, the rows right after), so making and
    // showing the screen does not wait for the rows; until then neither the loading placeholder nor
    // the empty view shows.
    void start();
    // Runs the job (a read of the first page) once the screen's first paint is done when it would put
    // a cached page in; at once otherwise (after that paint, or when the read goes to the server): for
    // a list that reads its first page later than start() (after its saved filters).
    void afterFirstPaint(std::function<void()> job);
    // The refresh action (F5 and the bar's button): fetches again while rows are shown; the rows and the
    // search field stay until the new page replaces them (RecordListLoader::reload), unless
    // Options::onRefresh does its own reads.
    virtual void refresh();

    // Pushes a details or edit screen over this list inside a freshly created CubitAppScope.
    void openDetails(QWidget* screen);

    // Brings the widgets up to date with the loader's state, leaving alone what keeps its state (a
    // changed row costs that row alone). The rows themselves are placed by placeRows().
    virtual void rebuild();

    // The entity lists' columns for a window width: width / 350, 1 to 4.
    static int familyColumns(int windowWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the rows (the grid, or the table on wide windows) when `showRows`, else neither. A list
    // with views of its own (a table of its own beside the grid) places them here instead.
    virtual void placeRows(bool showRows);

private:
    void buildTable();

    Options options_;
    RecordListLoader* loader_;
    RecordSearchProxy* proxy_;
    QStackedLayout* pages_;
    ui::ScreenFrame* frame_;
    QPointer<QWidget> errorPage_;
    QWidget* header_;
    QHBoxLayout* headerRow_;
    SearchFieldWithFilter* search_ = nullptr;
    MessageNoDataScreen* empty_;
    QWidget* placeholder_;
    CardGridView* grid_;
    QWidget* body_ = nullptr;
    QPointer<GenericTableWidget> table_;
    bool hasHeaderWidget_ = false;
    bool painted_ = false;             // the body has been painted once
    std::function<void()> afterPaint_; // what runs once it has
    bool awaitingCache_ = false;       // a cached first page is about to be put in
    void runAfterPaint();
};
