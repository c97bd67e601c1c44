/*
 * Ties together the chips model, which knows the saved filters and the active one, the strip that
 * draws them and the loader that fetches pages. Taps on the strip start coroutines that ask the
 * model for a change. The model's changed signal runs sync(), which copies the active id to the
 * loader and the filters to the strip, so the strip does not decide by itself which filter is
 * active.
 */
#include "shared/list/saved_filter_list.h"

#include "core/detach.h"
#include "shared/components/components.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/screen_parts/filter_chips.h"

#include <QPointer>

SavedFilterList::SavedFilterList(ModuleListScreen* screen, const QString& model, std::function<QWidget*()> editor)
    : QObject(screen)
    , screen_(screen)
    , chips_(new SavedFilterChips(model, this))
    , strip_(new SavedFilterStrip)
{
    RecordListLoader* loader = screen->loader();
    // The query is built when the loader asks for a page, so it follows the filter active at that
    // moment.
    loader->setQuery([chips = chips_](int page) { return chips->query(page).toMap(); });
    strip_->setAllSelected(true);
    if (screen->searchField())
        strip_->setSearchField(screen->searchField());
    screen->setHeaderWidget(strip_);

    connect(chips_, &SavedFilterChips::changed, this, &SavedFilterList::sync);
    connect(strip_, &SavedFilterStrip::filterTapped, this, [this](const QString& id) { detach(activate(id)); });
    connect(strip_, &SavedFilterStrip::allTapped, this, [this] { detach(showAll()); });
    connect(strip_, &SavedFilterStrip::deleteConfirmed, this, [this](const QString& id) {
        // The rows stay as they are; the next fetch reads the server's view.
        detach(chips_->remove(screen_->loader()->token, id));
    });
    connect(strip_, &SavedFilterStrip::editorTapped, this, [this, editor = std::move(editor)] {
        // Without an editor function, or when it returns null, the tap opens nothing.
        if (QWidget* screen = editor ? editor() : nullptr)
            detach(components::navigateTo(screen_, screen));
    });
}

void SavedFilterList::start()
{
    detach(initialize());
}

void SavedFilterList::sync()
{
    screen_->loader()->setFilterId(chips_->activeId());
    strip_->setFilters(chips_->filters());
    strip_->setAllSelected(chips_->activeId() == QLatin1String(SavedFilterChips::allId));
}

QCoro::Task<> SavedFilterList::initialize()
{
    // The list may be destroyed while the server answers; the QPointer is null then, and no member
    // may be read after the wait.
    QPointer<SavedFilterList> self(this);
    co_await chips_->load(screen_->loader()->token);
    if (!self)
        co_return;
    co_await screen_->loader()->fetchData();
}

QCoro::Task<> SavedFilterList::refresh()
{
    co_await initialize();
}

QCoro::Task<> SavedFilterList::activate(QString filterId)
{
    QPointer<SavedFilterList> self(this);
    const QString token = screen_->loader()->token;
    co_await chips_->apply(token, filterId);
    if (!self || chips_->activeId() != filterId)
        co_return; // another chip or "All" took its place meanwhile
    // Not awaited, so the page fetch does not wait for the chips to reload.
    detach(chips_->loadFilters(token));
    co_await screen_->loader()->fetchData();
}

QCoro::Task<> SavedFilterList::showAll()
{
    QPointer<SavedFilterList> self(this);
    detach(chips_->resetAll());
    detach(chips_->loadFilters(screen_->loader()->token));
    co_await screen_->loader()->fetchData();
}
