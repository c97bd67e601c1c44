// Fax numbers, the two fax uploads, and the personal schedule.
// Uploaded files are kept in memory and served under "storage/fax/"; their stored names are made here,
// so a name sent by the client never chooses a folder.

#include "multipart.h"
#include "write_support.h"

#include <QHash>
#include <QRegularExpression>

namespace {

using namespace devserver;
using namespace devserver::support;

using multipart::Part;

// The last path element of a client's file name, reduced to safe characters.
QString safeFileName(const QByteArray& fileName)
{
    QString name = QString::fromUtf8(fileName);
    // Both kinds of slash count as separators, whatever system the client runs on. With neither
    // present both searches give -1, so the cut starts at 0 and keeps the whole name. "C:\docs\a
    // b.pdf" leaves "a b.pdf".
    name = name.mid(std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    // Characters are replaced one for one, so "a b.pdf" becomes "a_b.pdf"; letters outside ASCII
    // become underscores too.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    // Leading dots go, so ".." ends up empty and takes the fallback name below.
    while (name.startsWith('.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("document") : name;
}

// A valid one-page blank PDF, standing in for the server's image conversion.
QByteArray blankPdf()
{
    // The page object has no "/Contents", which is what makes it blank. Objects are numbered by
    // position from 1, and the references inside them rely on that order.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Must be read before the object is appended, as the table below lists where each object
        // begins; the first one starts at byte 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count includes the free entry for object 0, so three objects give "0 4".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // The padding to ten digits keeps each entry at the fixed 20 bytes the format demands.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
        "\n%%EOF\n";
    return pdf;
}

// Keeps nothing but the counter; the bytes of a file live in the handler of its own route. Both
// uploads share one instance, so their numbers cannot clash.
class FaxFiles {
public:
    // Stores the bytes under a fresh name and answers the stored path ("fax/<n>-<name>"). The route is
    // added once the current request has been answered, never while the server dispatches it.
    QString store(Server& server, const QString& name, QByteArray bytes, QByteArray contentType)
    {
        // The number is raised before use and makes equal names distinct: two uploads of
        // "scan.pdf" become "fax/1-scan.pdf" and "fax/2-scan.pdf".
        const QString path = QStringLiteral("fax/%1-%2").arg(QString::number(++counter_), name);
        QMetaObject::invokeMethod(
            &server,
            [&server, path, bytes = std::move(bytes), contentType] {
                // The route has the "storage/" prefix but the answered path does not; the fax
                // message endpoints add the same prefix when they build a preview.
                server.route("GET", QStringLiteral("storage/") + path,
                             [bytes, contentType](const Request&) { return Response::text(200, bytes, contentType); });
            },
            Qt::QueuedConnection);
        return path;
    }

private:
    int counter_ = 0;
};

// Keyed by number, so records sharing one number give a single entry, labelled by the last of
// them.
boost::json::object phonesOf(Server& server, const QString& model)
{
    boost::json::object out; // number -> label
    for (const auto& entry : server.store().records(model)) {
        const auto* record = entry.if_object();
        if (!record)
            continue;
        // The fax number is preferred and the phone is the fallback; a record with neither is left
        // out. A label reads like "Front desk (4165550100)".
        const QString phone = field(*record, "fax").isEmpty() ? field(*record, "phone") : field(*record, "fax");
        if (!phone.isEmpty())
            out[phone.toStdString()] = (field(*record, "name") + QStringLiteral(" (") + phone + ')').toStdString();
    }
    return out;
}

} // namespace

static devserver::EndpointSet faxAndSchedule([](devserver::Server& server) {
    // The two upload handlers hold this pointer, which keeps the counter alive after this setup
    // function has returned.
    auto files = std::make_shared<FaxFiles>();

    server.route("GET", "api/getPhones", [&server](const Request& request) {
        if (!caller(server, request))
            return unauthenticated();
        // The lists differ in shape: the organisation's numbers are an array of texts, the three
        // looked-up groups are objects from number to label, and the contacts are an array of
        // plain numbers.
        boost::json::object data{
            {"org_phones", boost::json::array{"+14165550100", "+14165550190"}},
            {"customer_phones", phonesOf(server, QStringLiteral("Customer"))},
            {"lead_phones", phonesOf(server, QStringLiteral("Lead"))},
            {"vendor_phones", phonesOf(server, QStringLiteral("Vendor"))},
            {"contact_phones", boost::json::array{14165550150, 14165550151}},
        };
        return Response::json(200, boost::json::object{{"data", data}});
    });

    server.route("POST", "api/uploadFaxFile", [&server, files](const Request& request) {
        if (!caller(server, request))
            return unauthenticated();
        // Not const, so that the file's bytes can be moved into the store below instead of copied.
        auto part = multipart::part(request, "file");
        if (!part)
            return invalid("The file field is required.");
        const QString path = files->store(server, safeFileName(part->fileName), std::move(part->body), "application/octet-stream");
        return Response::json(200, boost::json::object{{"path", path.toStdString()}});
    });

    server.route("POST", "api/convertImagesToPdf", [&server, files](const Request& request) {
        if (!caller(server, request))
            return unauthenticated();
        const auto part = multipart::part(request, "image");
        // An empty image is refused here, whereas the plain file upload checks only that the part
        // is there.
        if (!part || part->body.isEmpty())
            return invalid("The image field is required.");
        QString name = safeFileName(part->fileName);
        // Swaps the last extension for ".pdf": "scan.01.png" becomes "scan.01.pdf", and "scan",
        // having no dot, becomes "scan.pdf".
        name = name.left(name.lastIndexOf('.') > 0 ? name.lastIndexOf('.') : name.size()) + QStringLiteral(".pdf");
        // The image's bytes are not used beyond the check for emptiness; what is stored under the
        // name is the blank page.
        const QString path = files->store(server, name, blankPdf(), "application/pdf");
        return Response::json(200, boost::json::object{{"imageUrl", path.toStdString()}});
    });

    server.route("POST", "api/getSchedule", [&server](const Request& request) {
        if (!caller(server, request))
            return unauthenticated();
        const auto body = jsonObjectBody(request);
        const auto* userId = body ? body->if_contains("user_id") : nullptr;
        // The id must be a JSON number; the text "7" is refused.
        if (!userId || !userId->is_number())
            return invalid("The user id is required.");
        boost::json::array events;
        for (const auto& entry : server.store().records(QStringLiteral("Schedule"))) {
            const auto* event = entry.if_object();
            if (!event || field(*event, "user_id") != qtext(*userId))
                continue;
            // at() throws on a missing key, so a schedule record must carry all three fields.
            events.push_back({{"date", event->at("date")}, {"type", event->at("type")}, {"data", event->at("data")}});
        }
        return Response::json(200, boost::json::object{{"data", events}});
    });
});
