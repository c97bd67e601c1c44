#pragma once

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace intl::messages_en {

// The English message table: every message name with its text, in table order.
class MessageLookup {
public:
    static const MessageLookup& instance();
    QString localeName() const { return QStringLiteral("en"); }
    const std::vector<std::pair<const char*, const char*>>& messages() const { return messages_; }
    // nullptr when the table lacks the name.
    const char* find(const char* name) const;

private:
    MessageLookup();
    std::vector<std::pair<const char*, const char*>> messages_;
    QHash<QByteArray, int> index_;
};

} // namespace intl::messages_en
