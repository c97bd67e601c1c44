// Child records of any model and uploaded files of the module screens: "addNote" creates a child record
// ({"model": <Model>, <parent key>: <id>, …}), "editNote?id=<id>" (or "editNote" with the "id" in the body)
// changes one (the body names its model), both written to the change log; "upload-file" and
// "upload-video" keep the part "file" under "storage/uploads/" and answer the stored path as a JSON text;
// "upload-ticket-file" answers the stored file as {"file", "size", "mime_type"}.

#include "multipart.h"
#include "write_support.h"

#include <QMimeDatabase>

namespace {

using namespace devserver;
using namespace devserver::support;

struct ChildRecord {
    QString model;
    QString id; // the body's "id" as text; empty when absent
    boost::json::object fields;
};

// The body's "model", "id" and the other fields; none when the body is not an object naming a model.
std::optional<ChildRecord> childRecord(const Request& request)
{
    auto body = jsonObjectBody(request);
    if (!body)
        return std::nullopt;
    const auto* named = body->if_contains("model");
    const QString model = named ? qtext(*named) : QString();
    if (!plausibleModel(model))
        return std::nullopt;
    const auto* id = body->if_contains("id");
    ChildRecord child{model, id && !id->is_null() ? qtext(*id) : QString(), {}};
    body->erase("model");
    body->erase("id"); // the server numbers its records
    child.fields = std::move(*body);
    return child;
}

Response addNote(Server& server, const Request& request)
{
    if (!caller(server, request))
        return unauthenticated();
    auto child = childRecord(request);
    if (!child)
        return invalid("The model is invalid.");
    const boost::json::object& record = server.store().create(child->model, std::move(child->fields));
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Created successfully"}, {"data", record}});
}

Response editNote(Server& server, const Request& request)
{
    if (!caller(server, request))
        return unauthenticated();
    auto child = childRecord(request);
    // The id in the address, else in the body.
    QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (id.isEmpty() && child)
        id = child->id;
    if (!child || id.isEmpty())
        return invalid("The model and id are required.");
    const boost::json::object* record = server.store().edit(child->model, id, child->fields);
    if (!record)
        return notFound();
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Updated successfully"}, {"data", *record}});
}

class UploadedFiles {
public:
    // Keeps the bytes under a fresh path ("uploads/<n>-<name>") and serves them below "storage/" once the
    // current request has been answered.
    QString store(Server& server, const QString& name, QByteArray bytes)
    {
        const QString path = QStringLiteral("uploads/%1-%2").arg(++counter_).arg(name);
        QMetaObject::invokeMethod(
            &server,
            [&server, path, bytes = std::move(bytes)] {
                server.route("GET", QStringLiteral("storage/") + path,
                             [bytes](const Request&) { return Response::text(200, bytes, "application/octet-stream"); });
            },
            Qt::QueuedConnection);
        return path;
    }

private:
    int counter_ = 0;
};

} // namespace

static devserver::EndpointSet notesAndFiles([](devserver::Server& server) {
    server.route("POST", "api/addNote", [&server](const Request& request) { return addNote(server, request); });
    server.route("POST", "api/editNote", [&server](const Request& request) { return editNote(server, request); });
    auto files = std::make_shared<UploadedFiles>();
    // The part "file" kept under a fresh path; `answer` turns the stored file into the reply.
    const auto upload = [&server, files](const char* path, auto answer) {
        server.route("POST", path, [&server, files, answer](const Request& request) {
            if (!caller(server, request))
                return unauthenticated();
            auto part = multipart::part(request, "file");
            if (!part)
                return invalid("The file field is required.");
            const QString name = multipart::safeFileName(part->fileName);
            const auto size = std::int64_t(part->body.size());
            const QString type = QMimeDatabase().mimeTypeForFileNameAndData(name, part->body).name();
            return answer(files->store(server, name, std::move(part->body)), size, type);
        });
    };
    const auto pathText = [](const QString& stored, std::int64_t, const QString&) {
        return Response::json(200, boost::json::string(stored.toStdString()));
    };
    upload("api/upload-file", pathText);
    upload("api/upload-video", pathText);
    upload("api/upload-ticket-file", [](const QString& stored, std::int64_t size, const QString& type) {
        return Response::json(200, boost::json::object{{"file", stored.toStdString()}, {"size", size}, {"mime_type", type.toStdString()}});
    });
});
