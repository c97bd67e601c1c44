#include "shared/forms/unsent_text.h"

#include <QHash>

namespace forms {

namespace {

struct Unsent {
    QString text;
    session::Work work;
};

QHash<QString, Unsent>& kept()
{
    static QHash<QString, Unsent> texts;
    return texts;
}

} // namespace

void keepUnsent(const QString& place, const QString& text, const session::Work& work)
{
    if (work.ended() || text.isEmpty())
        return;
    kept().insert(place, Unsent{text, work});
}

std::optional<QString> takeUnsent(const QString& place)
{
    // What another session kept is never shown: it goes as soon as it is found.
    for (auto it = kept().begin(); it != kept().end();)
        it = it->work.ended() ? kept().erase(it) : std::next(it);
    const auto found = kept().find(place);
    if (found == kept().end())
        return std::nullopt;
    QString text = found->text;
    kept().erase(found);
    return text;
}

void dropUnsent(const QString& place)
{
    kept().remove(place);
}

} // namespace forms
