#pragma once
// A tenant in use, for walks over a devserver: lists that run to a few pages, and records that other
// users change while the walk goes on, so that the change checks rewrite the cached pages of the lists
// on show.
#include "core/json.h"

#include <devserver.h>

#include <QStringList>

#include <functional>
#include <string>

namespace testsupport {

// The models that the walked lists show.
inline const QStringList& listedModels()
{
    static const QStringList models{QStringLiteral("Vendor"),   QStringLiteral("Customer"), QStringLiteral("Ticket"),
                                    QStringLiteral("Task"),     QStringLiteral("Lead"),     QStringLiteral("FaxGroup"),
                                    QStringLiteral("Employee"), QStringLiteral("Service"),  QStringLiteral("Quote")};
    return models;
}

// Another user adds a record to the model: a copy of the one at `at`, with an id of its own.
inline void addCopy(devserver::Store& store, const QString& model, std::size_t at)
{
    boost::json::object copy = store.records(model).at(at).as_object();
    copy.erase("id");
    store.create(model, std::move(copy));
}

// Every listed model holds at least 35 records, so that its list loads more as its end comes into view
// and a change check refetches several pages of it.
inline void fillTenant(devserver::Store& store)
{
    for (const QString& model : listedModels())
        for (std::size_t seeded = store.records(model).size(), i = 0; seeded > 0 && store.records(model).size() < 35; ++i)
            addCopy(store, model, i % seeded);
}

// One change another user makes, in the change log that the next check reads: an edit, a new record,
// a removal, or an edit that leaves odd values (as a broken server sends them) in the record, of a listed
// model picked by `roll` (a number below its argument).
inline void changeRecord(devserver::Store& store, const std::function<int(int)>& roll)
{
    const QString model = listedModels().at(roll(int(listedModels().size())));
    const boost::json::array& records = store.records(model);
    if (records.size() < 4)
        return;
    const std::size_t at = std::size_t(roll(int(records.size())));
    const QString id = json::textOf(records.at(at).as_object().at("id"));
    switch (roll(5)) {
    case 0:
        addCopy(store, model, at);
        break;
    case 1:
        store.remove(model, id);
        break;
    case 2:
        store.makeOddRecord(model, id, roll(100));
        break;
    default:
        store.edit(model, id, {{"name", "Changed " + std::to_string(roll(1000))}});
    }
}

} // namespace testsupport
