// The generic write calls: every module form creates and updates its records through them.

#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/rate_limit.h"
#include "Api/request_support.h"
#include "Api/sync_cache.h"
#include "shared/local/hive_service.h"
#include "ui/icons.h"
#include "ui/message_bar.h"

#include <QPointer>
#include <QWidget>

namespace {

enum class Write { Create, Edit };

constexpr QColor successGreen = ColorManager::argb(0xFF43A047);
constexpr QColor failureRed = ColorManager::argb(0xFFD32F2F);

void showBar(const QWidget* context, QString text, std::optional<ui::MaterialIcon> icon, QColor background,
             std::optional<std::chrono::milliseconds> duration)
{
    ui::SnackBar bar;
    bar.text = std::move(text);
    bar.background = background;
    if (icon) {
        bar.icon = ui::materialIcon(*icon, Qt::white);
        bar.floating = true;
        bar.rounded = true;
    }
    if (duration)
        bar.duration = *duration;
    ui::showSnackBar(context, std::move(bar));
}

// Brings the cached pages of the registry up to date after a stored record.
QCoro::Task<> refreshCache(Write kind, const QString& model)
{
    const auto registry = co_await HiveService::readData(QString::fromLatin1(listModules));
    if (!registry || !registry->is_array())
        co_return;
    if (kind == Write::Create) {
        co_await CrudApi::loadModulesData(registry->get_array());
        co_return;
    }
    boost::json::array modules;
    for (const auto& entry : registry->get_array())
        if (entry.is_object())
            modules.push_back(entry);
    // The record is stored whatever the refresh meets; its failure is logged, not shown as a failed edit.
    if (const auto error = co_await SyncCache::loadModulesData(std::move(modules)))
        api::log(QStringLiteral("⚠️ Cache refresh after updating %1 failed: %2").arg(model, *error));
}

QCoro::Task<std::optional<QString>> write(Write kind, QWidget* context, QString token, QString model, QString id,
                                          RecordMap record)
{
    const QPointer<QWidget> screen(context);
    const bool creating = kind == Write::Create;
    const QString verb = creating ? QStringLiteral("create") : QStringLiteral("update");

    net::HttpRequest request("POST", creating ? api::address(QStringLiteral("create"), {{"model", model}})
                                              : api::address(QStringLiteral("edit"), {{"model", model}, {"id", id}}));
    request.bearer(token).jsonBody(record).header("Accept", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));

    const auto failWith = [&](const QString& error) -> std::optional<QString> {
        api::log(QStringLiteral("❗ Error %1 %2: %3").arg(creating ? QStringLiteral("creating") : QStringLiteral("updating"), model, error));
        showBar(screen, QStringLiteral("❌ Failed to %1 %2: %3").arg(verb, model, error), std::nullopt, failureRed,
                std::nullopt);
        return std::nullopt;
    };

    if (!response.hasStatus())
        co_return failWith(response.errorText);
    QString error;
    const auto reply = api::decode(response.body, &error);
    if (!reply)
        co_return failWith(error);
    if (isRateLimited(response.status, *reply)) {
        api::showRateLimitMessage(screen);
        co_return std::nullopt;
    }
    if (!reply->is_object())
        co_return failWith(QStringLiteral("The reply is not a JSON object"));

    const QString body = QString::fromUtf8(response.body);
    if (response.status == 200 || response.status == 201) {
        co_await refreshCache(kind, model);
        showBar(screen, creating ? QStringLiteral("Created successfully") : QStringLiteral("Updated successfully"),
                ui::MaterialIcon::CheckCircle, successGreen, std::chrono::seconds(3));
        co_return body;
    }
    const QString refusal = QStringLiteral("Failed to %1 %2: %3").arg(verb, model, json::textOf(*reply));
    api::log(QStringLiteral("❌ ") + refusal);
    showBar(screen, refusal, ui::MaterialIcon::Error, failureRed, std::chrono::seconds(5));
    co_return body;
}

} // namespace

QCoro::Task<std::optional<QString>> CrudApi::create(QWidget* context, QString token, QString model, RecordMap record)
{
    return write(Write::Create, context, std::move(token), std::move(model), QString(), std::move(record));
}

QCoro::Task<std::optional<QString>> CrudApi::edit(QWidget* context, QString token, QString model, QString id,
                                                  RecordMap record)
{
    return write(Write::Edit, context, std::move(token), std::move(model), std::move(id), std::move(record));
}
