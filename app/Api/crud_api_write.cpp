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

enum class Outcome { Stored, Refused, Failed };

// Stored (green, check mark, 3 s) and refused (red, error sign, 5 s) float with rounded corners; a
// failed call shows a plain red bar for the message bar's default time.
void showOutcome(const QWidget* context, Outcome outcome, QString text)
{
    ui::SnackBar bar;
    bar.text = std::move(text);
    bar.background = ColorManager::argb(outcome == Outcome::Stored ? 0xFF43A047 : 0xFFD32F2F);
    if (outcome != Outcome::Failed) {
        const bool stored = outcome == Outcome::Stored;
        bar.icon = ui::materialIcon(stored ? ui::MaterialIcon::CheckCircle : ui::MaterialIcon::Error, Qt::white);
        bar.duration = stored ? std::chrono::seconds(3) : std::chrono::seconds(5);
        bar.floating = true;
        bar.rounded = true;
    }
    ui::showSnackBar(context, std::move(bar));
}

// Brings the cached pages of the registry up to date after a stored record.
QCoro::Task<> refreshCache(Write kind, QString model)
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
    const QString doing = creating ? QStringLiteral("creating") : QStringLiteral("updating");

    net::HttpRequest request("POST", creating ? api::address(QStringLiteral("create"), {{"model", model}})
                                              : api::address(QStringLiteral("edit"), {{"model", model}, {"id", id}}));
    request.bearer(token).jsonBody(record).header("Accept", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));

    const auto failWith = [&](const QString& error) -> std::optional<QString> {
        api::log(QStringLiteral("❗ Error %1 %2: %3").arg(doing, model, error));
        showOutcome(screen, Outcome::Failed, QStringLiteral("❌ Failed to %1 %2: %3").arg(verb, model, error));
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
        showOutcome(screen, Outcome::Stored,
                    creating ? QStringLiteral("Created successfully") : QStringLiteral("Updated successfully"));
        co_return body;
    }
    const QString refusal = QStringLiteral("Failed to %1 %2: %3").arg(verb, model, json::textOf(*reply));
    api::log(QStringLiteral("❌ ") + refusal);
    showOutcome(screen, Outcome::Refused, refusal);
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
