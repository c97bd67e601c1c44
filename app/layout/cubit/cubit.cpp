/*
 * Fetches the notes of a task over HTTP in a coroutine and keeps them in the holder. fetchNotes
 * emits loading, awaits one request, then emits loaded or error; isLoading_ turns away a second
 * call in between.
 */
#include "layout/cubit/cubit.h"

#include "core/http.h"
#include "Api/api_request.h"
#include "shared/local/cache_helper.h"

#include <QPointer>

// The link is read from the cache once, at construction, and joined to "api/" unchanged, so it
// must bring its own trailing slash.
CubitApp::CubitApp(QObject* parent)
    : StateHolder(parent)
    , notesBaseUrl_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("api/"))
{
}

QCoro::Task<std::optional<QString>> CubitApp::fetchNotes(std::int64_t taskId, [[maybe_unused]] int page)
{
    // A skipped call returns none, just like a success. lastPage_ starts at 1 to let the first
    // call through; a reply with last_page 0 stops the later ones.
    if (isLoading_ || lastPage_ < 1)
        co_return std::nullopt;
    isLoading_ = true;
    emitState(layout::AppNotesLoadingState{});

    const QString token = api::storedToken();
    // The first page, whatever page the caller names.
    net::HttpRequest request("GET",
                             net::endpoint(notesBaseUrl_, QStringLiteral("getNotes"),
                                           QUrlQuery{{QStringLiteral("page"), QStringLiteral("1")},
                                                     {QStringLiteral("model"), QStringLiteral("TaskNote")},
                                                     {QStringLiteral("field"), QStringLiteral("task_id")},
                                                     {QStringLiteral("id"), QString::number(taskId)}}));
    request.bearer(token).header("Content-Type", "application/json");

    // The holder may be destroyed while the request runs. The pointer lives in the coroutine and
    // turns null then, so no member may be touched between the await and the check.
    QPointer<CubitApp> self(this);
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!self)
        co_return std::nullopt;

    // Shared exit for failures: isLoading_ must be cleared here, or no later call would get past
    // the guard.
    auto fail = [this](QString error) {
        isLoading_ = false;
        emitState(layout::AppNotesErrorState{});
        addError(error);
        return std::optional<QString>(std::move(error));
    };
    if (!response.hasStatus())
        co_return fail(response.errorText);
    if (response.status != 200)
        co_return fail(
            QStringLiteral("Failed to load data. Status code: %1, body: %2").arg(response.status).arg(QString::fromUtf8(response.body)));

    const auto body = response.json();
    // The outer "data" is the page object, which holds the rows in a "data" of its own beside
    // "last_page".
    const auto* page1 = body && body->is_object() ? json::object(body->get_object(), "data") : nullptr;
    const auto* rows = page1 ? json::array(*page1, "data") : nullptr;
    const auto last = page1 ? json::integer(*page1, "last_page") : std::nullopt;
    if (!rows || !last)
        co_return fail(QStringLiteral("Failed to load data: the reply is not a page of notes"));

    // Rows are added after the whole reply has been checked, so a failed load leaves notes_ as it
    // was.
    for (const auto& row : *rows)
        notes_.push_back(row);
    lastPage_ = *last;
    isLoading_ = false;
    emitState(layout::AppNotesLoadedState{});
    co_return std::nullopt;
}
