#pragma once
// A message table of one locale: every message name with its text, in table order, found by name.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace intl {

class MessageTable {
public:
    using Messages = std::vector<std::pair<const char*, const char*>>;

    MessageTable(QString localeName, Messages messages);
    const QString& localeName() const { return localeName_; }
    const Messages& messages() const { return messages_; }
    // nullptr when the table lacks the name.
    const char* find(const char* name) const;

private:
    QString localeName_;
    Messages messages_;
    QHash<QByteArray, int> index_;
};

} // namespace intl
