#include "Api/rate_limit.h"

#include "core/json.h"
#include "ui/message_bar.h"

bool isRateLimited(int status, const boost::json::value& reply)
{
    if (status == 429)
        return true;
    const auto* object = reply.if_object();
    const auto* message = object ? object->if_contains("message") : nullptr;
    return message && !message->is_null() && json::textOf(*message).contains(QLatin1String("Too Many Attempts"));
}

namespace api {

void showRateLimitMessage(const QWidget* context)
{
    ui::SnackBar bar;
    bar.text = QStringLiteral("Too many attempts. Please wait one minute before trying again.");
    bar.background = ColorManager::argb(0xFFEF6C00);
    bar.duration = std::chrono::seconds(5);
    bar.floating = true;
    ui::showSnackBar(context, std::move(bar));
}

} // namespace api
