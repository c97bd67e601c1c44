/*
 * Indexes a message list by name, so that a lookup is one hash probe instead of a scan; the index
 * holds positions in the vector, not texts.
 */
#include "generated/intl/message_table.h"

namespace intl {

MessageTable::MessageTable(QString localeName, Messages messages)
    : localeName_(std::move(localeName))
    , messages_(std::move(messages))
{
    index_.reserve(qsizetype(messages_.size()));
    // A name listed twice resolves to its last entry, since insert replaces the earlier position.
    for (std::size_t i = 0; i < messages_.size(); ++i)
        index_.insert(QByteArray(messages_[i].first), int(i));
}

const char* MessageTable::find(const char* name) const
{
    const auto it = index_.constFind(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
    return it == index_.constEnd() ? nullptr : messages_[std::size_t(*it)].second;
}

} // namespace intl
