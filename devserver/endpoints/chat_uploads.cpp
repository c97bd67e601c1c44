// "uploadVoice": keeps the part "file" under "storage/voice/" and answers its stored path as a JSON
// text, served below "storage/" once the request has been answered.
#include "devserver.h"
#include "multipart.h"
#include "write_support.h"

#include <boost/json/string.hpp>

#include <QMetaObject>

using devserver::Request;
using devserver::Response;
using devserver::Server;

// Turns each accepted upload into a GET route of its own, whose handler holds the bytes in memory;
// nothing is written to disk.
static devserver::EndpointSet chatUploads([](Server& server) {
    // On the heap because the handler outlives this function; copies of the handler share the one
    // count.
    auto counter = std::make_shared<int>(0);
    server.route("POST", "api/uploadVoice", [&server, counter](const Request& request) {
        if (!devserver::support::caller(server, request))
            return devserver::support::unauthenticated();
        auto part = devserver::multipart::part(request, "file");
        if (!part)
            return devserver::support::invalid("The file field is required.");
        // The number keeps two uploads of the same file name on separate paths.
        const QString path = QStringLiteral("voice/%1-%2").arg(++*counter).arg(devserver::multipart::safeFileName(part->fileName));
        // Queued, so the route is added from the event loop after this handler, itself a route's,
        // has returned.
        QMetaObject::invokeMethod(
            &server,
            [&server, path, bytes = std::move(part->body)] {
                server.route("GET", QStringLiteral("storage/") + path,
                             [bytes](const Request&) { return Response::text(200, bytes, "audio/x-m4a"); });
            },
            Qt::QueuedConnection);
        // Lacks the "storage/" prefix: "voice/1-a.m4a" is fetched at "storage/voice/1-a.m4a".
        return Response::json(200, boost::json::string(path.toStdString()));
    });
});
