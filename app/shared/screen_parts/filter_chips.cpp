/*
 * Keeps a list's saved filters and the active id in step with the server, and builds list requests
 * from them. Applying, resetting and removing change the local state and emit changed() first,
 * then send the request, so the chips react without waiting. Reads work the other way round: their
 * answer is stored only if the object still lives and no chip was removed meanwhile.
 */
#include "shared/screen_parts/filter_chips.h"

#include "modules/filters/cubit/filter.h"

#include <QPointer>

namespace {

// An entry that is no object or has no id gives an empty string, which does not match allId.
QString idOf(const boost::json::value& filter)
{
    const auto* object = filter.if_object();
    const auto* id = object ? object->if_contains("id") : nullptr;
    return id ? json::textOf(*id) : QString();
}

// Only a missing value, null, an empty list and an empty string are empty; 0 and false are real
// values and stay in the request.
bool isEmptyValue(const boost::json::value* value)
{
    if (!value || value->is_null())
        return true;
    if (const auto* list = value->if_array())
        return list->empty();
    if (const auto* text = value->if_string())
        return text->empty();
    return false;
}

// The saved filter with only the entries of its four lists that hold a value.
boost::json::object withoutEmptyCriteria(boost::json::object filter)
{
    auto* inner = filter.if_contains("filter");
    if (!inner || !inner->is_object())
        return filter;
    for (const char* key : {"filters", "search", "period", "sorting"}) {
        auto* list = inner->get_object().if_contains(key);
        if (!list || !list->is_array())
            continue;
        auto& entries = list->get_array();
        // With the values "open", "" and 0 the first and last entries stay. An entry that is no
        // object goes too.
        const auto kept = std::remove_if(entries.begin(), entries.end(), [](const boost::json::value& entry) {
            const auto* object = entry.if_object();
            return !object || isEmptyValue(object->if_contains("value"));
        });
        entries.erase(kept, entries.end());
    }
    return filter;
}

} // namespace

SavedFilterChips::SavedFilterChips(QString model, QObject* parent)
    : QObject(parent)
    , model_(std::move(model))
{
}

// The pointer leads into filters_ or active_, so it must not be kept across a change of either,
// nor across a co_await.
const boost::json::object* SavedFilterChips::activeFilter() const
{
    for (const auto& filter : filters_)
        if (idOf(filter) == activeId_)
            return filter.if_object();
    // The saved filters could not be read: the server's answer for the active one still holds its
    // criteria.
    const auto* id = active_.if_contains("id");
    return id && json::textOf(*id) == activeId_ ? &active_ : nullptr;
}

QCoro::Task<> SavedFilterChips::load(QString token)
{
    QPointer<SavedFilterChips> self(this);
    // Compared after both reads, so a removal during either one discards both answers; otherwise
    // the removed chip would return with the old list.
    const int removals = removals_;
    auto filters = co_await Filter::getFilter(token, model_);
    if (!self)
        co_return;
    auto active = co_await Filter::getActiveFilter(token, model_);
    if (!self || removals != removals_)
        co_return;
    filters_ = std::move(filters);
    const auto* id = active.if_contains("id");
    activeId_ = id ? json::textOf(*id) : QString::fromLatin1(allId);
    active_ = id ? std::move(active) : boost::json::object();
    emit changed();
}

// Rewrites the "active" mark of the saved filters from activeId_; under "All" a filter with
// another id gets 0.
void SavedFilterChips::markActive()
{
    for (auto& filter : filters_)
        if (auto* object = filter.if_object())
            (*object)["active"] = idOf(filter) == activeId_ ? 1 : 0;
}

QCoro::Task<> SavedFilterChips::loadFilters(QString token)
{
    QPointer<SavedFilterChips> self(this);
    const int removals = removals_;
    auto filters = co_await Filter::getFilter(token, model_);
    if (!self || removals != removals_)
        co_return;
    filters_ = std::move(filters);
    emit changed();
}

QCoro::Task<> SavedFilterChips::apply(QString token, QString filterId)
{
    activeId_ = filterId;
    markActive(); // the tapped chip alone is drawn active
    emit changed();
    // Nothing of the object is used after this wait, so no guard pointer is needed.
    co_await Filter::setActiveFilter(token, model_, filterId);
}

QCoro::Task<> SavedFilterChips::resetAll()
{
    activeId_ = QString::fromLatin1(allId);
    markActive();
    emit changed();
    co_await Filter::resetAllFilter(Filter::filterModel(model_));
}

QCoro::Task<WriteOutcome> SavedFilterChips::remove(QString token, QString filterId)
{
    QPointer<SavedFilterChips> self(this);
    std::optional<std::pair<std::size_t, boost::json::value>> removed;
    for (std::size_t i = 0; i < filters_.size(); ++i) {
        if (idOf(filters_[i]) == filterId) {
            // Position and value are both kept, since a refused delete has to rebuild the chip
            // exactly.
            removed.emplace(i, filters_[i]);
            filters_.erase(filters_.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    const bool wasActive = activeId_ == filterId;
    if (wasActive)
        activeId_ = QString::fromLatin1(allId);
    // Raised before the request goes out, so that reads already under way see the change and drop
    // their answers.
    ++removals_;
    emit changed();
    WriteOutcome outcome = co_await Filter::deleteFilter(token, filterId);
    if (!self || outcome.stored())
        co_return outcome;
    if (removed) { // refused: the chip comes back where it was
        // The list may have been changed during the wait: a chip removed from position 3 goes to
        // position 2 when only two are left.
        const std::size_t at = std::min(removed->first, filters_.size());
        filters_.insert(filters_.begin() + std::ptrdiff_t(at), std::move(removed->second));
        if (wasActive)
            activeId_ = filterId;
        emit changed();
    }
    co_return outcome;
}

ListQuery SavedFilterChips::query(int page) const
{
    if (const auto* active = activeFilter()) {
        // Works on a copy, so the stored filter keeps its empty entries.
        const boost::json::object cleaned = withoutEmptyCriteria(*active);
        return ListQuery::list(model_, page, &cleaned);
    }
    return ListQuery::list(model_, page);
}

QString SavedFilterChips::dataKey(int page) const
{
    return ListDataKey(model_, activeId_, page);
}
