#include "ui/lookup_read.h"

#include "Api/get_list_api.h"
#include "ui/outcome_messages.h"

#include <QPointer>
#include <QWidget>

namespace ui {

RefusalListener speaksOn(const QWidget* screen)
{
    // The session is the one the call starts in; the screen's place is looked up when the refusal comes,
    // since a screen starts its lookups before it is placed.
    return RefusalListener([guard = QPointer<const QWidget>(screen), work = session::Work::now()] {
        if (!guard)
            return;
        NoticeOwner owner = NoticeOwner::of(guard);
        owner.work = work;
        showRateLimitMessage(owner);
    });
}

QCoro::Task<std::optional<boost::json::array>> lookupFor(const QWidget* screen, QCoro::Task<LookupList> read)
{
    QPointer<const QWidget> self(screen);
    LookupList list = co_await std::move(read);
    if (!self)
        co_return std::nullopt;
    co_return std::move(list.items);
}

} // namespace ui
