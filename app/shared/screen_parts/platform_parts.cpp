/*
 * Sends requests to plug-ins over channels and turns their answers into plain results. pickFiles
 * builds its arguments and goes through invokeFor, which ties the call to the opener's route and
 * drops a late answer; openWebAddress calls its channel directly, after isWebAddress has let the
 * address pass.
 */
#include "shared/screen_parts/platform_parts.h"

#include "core/channels.h"
#include "core/json.h"
#include "plugin_api.h"
#include "ui/navigator.h"

#include <QDebug>

namespace platform {

bool isWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    // The host is required as well, so "http:page" is refused although its scheme fits.
    return address.isValid() && !address.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QCoro::Task<bool> openWebAddress(QUrl address)
{
    if (!isWebAddress(address)) {
        qDebug().noquote() << "Not opened, not a web address:" << address.scheme();
        co_return false;
    }
    boost::json::object arguments;
    arguments["url"] = address.toString(QUrl::FullyEncoded).toStdString();
    // A successful answer that is not a boolean counts as opened; an explicit false or a failed
    // call does not.
    const auto result = co_await channels::invoke(plugins::kUrlLauncherChannel, "launchUrl", std::move(arguments));
    // The plug-in answers whether an application took the address.
    co_return result.ok() && (!result.value.is_bool() || result.value.get_bool());
}

QStringList extensionsOf(FileKind kind)
{
    static const QStringList images{"png", "jpg", "jpeg", "gif", "bmp", "webp"};
    static const QStringList videos{"mp4", "mov", "avi", "mkv", "webm"};
    static const QStringList documents{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "csv"};
    switch (kind) {
    case FileKind::Image:
        return images;
    case FileKind::Video:
        return videos;
    case FileKind::Media:
        return images + videos;
    case FileKind::Document:
        return documents;
    case FileKind::Any:
        break;
    }
    return {};
}

QCoro::Task<std::optional<engine::MethodResult>> invokeFor(const QWidget* opener, std::string channel, std::string method,
                                                           boost::json::value arguments)
{
    // Taken before the wait, because the opener may be gone by the time the answer arrives; the
    // route handle can still be asked afterwards.
    const ui::RouteHandle route = ui::Navigator::routeHolding(opener);
    auto answer = channels::invoke(std::move(channel), std::move(method), std::move(arguments), route.widget());
    engine::MethodResult result = co_await std::move(answer);
    // None means that the route has ended; a failed call on a living route still comes back as a
    // result.
    if (route.ended())
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<QStringList> pickFiles(const QWidget* opener, FileKind kind, QStringList extensions)
{
    // Extensions given by the caller replace those of the kind; the two are not merged.
    if (extensions.isEmpty())
        extensions = extensionsOf(kind);
    boost::json::object arguments;
    // FileKind::Any without extensions leaves the list empty, and the filter is then left out of
    // the arguments altogether.
    if (!extensions.isEmpty()) {
        boost::json::array list;
        for (const QString& extension : extensions)
            list.emplace_back(extension.toStdString());
        boost::json::array groups;
        groups.emplace_back(boost::json::object{{"label", "Files"}, {"extensions", std::move(list)}});
        arguments["acceptedTypeGroups"] = std::move(groups);
    }
    auto picking = invokeFor(opener, plugins::kFileSelectorChannel, "openFiles", std::move(arguments));
    const std::optional<engine::MethodResult> result = co_await std::move(picking);
    QStringList paths;
    // An ended route, a failed call and an answer that is not an array all end as an empty list;
    // entries that are not texts are skipped.
    if (const auto* list = result && result->ok() ? result->value.if_array() : nullptr)
        for (const auto& path : *list)
            if (path.is_string())
                paths << json::textOf(path);
    co_return paths;
}

} // namespace platform
