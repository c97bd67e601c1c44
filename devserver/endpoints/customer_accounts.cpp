// The customer screens' own endpoints: the services a line can bill ("getCustomerService"), a customer's
// account summary ("getTotalDueInvoices", form body "customer_id") and an invoice as a PDF document in
// Base64 ("downloadCustomerInvoice?id="). Invoices are the seeded "CustomerInvoice" records; one without
// "template_invoice_id" cannot be printed.

#include "write_support.h"

#include <boost/json/serialize.hpp>

namespace devserver::support {

// Builds the file as one byte string and records where each object starts, because a PDF ends with
// a table of those byte positions. Adding any byte before an object after its offset was taken
// would make the table point to the wrong place.
QByteArray pdfDocument(const QString& line)
{
    QString safe = line;
    // Parentheses delimit a PDF text string and a backslash escapes inside it, so one left in the
    // line could end the text early. "Invoice A(1)" is printed as "Invoice A1".
    safe.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('\\'));
    // PDF coordinates start at the bottom left, so 72, 720 puts the 24-point text near the top of
    // the 792-unit page, one inch from the left edge.
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + safe.toLatin1() + ") Tj ET";
    // The position in this list gives the object number, index 0 being object 1, and references
    // such as "4 0 R" are written by hand to match. An object inserted in the middle shifts the
    // later numbers and needs those references changed.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it marks the first byte of its "obj" line. The
        // first offset is 9, the length of the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table's own position, also taken before it is written; "startxref" repeats it at the
    // end, where a reader begins.
    const qsizetype xref = out.size();
    // The table counts object 0, the head of the free list, besides the listed ones: five objects
    // give "0 6".
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, since readers jump to entries by multiplying. Ten
    // digits plus the ten characters appended here give that; offset 9 becomes "0000000009".
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
        "\n%%EOF\n";
    return out;
}

} // namespace devserver::support

namespace {

using namespace devserver;
using namespace devserver::support;
using boost::json::object;

// Reads an amount kept either as a JSON number or as text. A missing value, another type or text
// that is no number counts as 0, so one odd invoice does not stop the sum.
double amountOf(const boost::json::value* value)
{
    if (!value)
        return 0;
    if (value->is_int64() || value->is_uint64() || value->is_double())
        return value->to_number<double>();
    return value->is_string() ? qtext(*value).toDouble() : 0;
}

} // namespace

static devserver::EndpointSet customerAccounts([](devserver::Server& server) {
    Store* store = &server.store();

    server.route("GET", "api/getCustomerService", signedIn(*store, [](const Request&, const object&) {
                     // The services are an object keyed by id, not an array, and their amounts
                     // come in three shapes: an integer, a fraction and a text.
                     object data;
                     data["5"] = object{{"fullname", "Managed backup"}, {"amount", 25}};
                     data["6"] = object{{"fullname", "Help desk hours"}, {"amount", 49.5}};
                     data["7"] = object{{"fullname", "Web hosting"}, {"amount", "30.00"}};
                     return Response::json(200, object{{"data", data}});
                 }));

    server.route("POST", "api/getTotalDueInvoices", signedIn(*store, [store](const Request& request, const object&) {
                     const QString customerId = request.form().queryItemValue(QStringLiteral("customer_id"), QUrl::FullyDecoded);
                     if (customerId.isEmpty())
                         return invalid("The customer id field is required.");
                     double total = 0;
                     // Points into the store's own records, so no record may be added or removed
                     // before the answer is built.
                     const object* latest = nullptr;
                     for (const auto& entry : store->records(QStringLiteral("CustomerInvoice"))) {
                         const auto* invoice = entry.if_object();
                         if (!invoice || field(*invoice, "customer_id") != customerId)
                             continue;
                         total += amountOf(invoice->if_contains("total"));
                         // Dates are compared as text, which orders them rightly when they are
                         // written year first, as in "2024-02-01" after "2024-01-15". On equal
                         // dates the invoice met first stays the latest.
                         if (!latest || field(*invoice, "invoice_date") > field(*latest, "invoice_date"))
                             latest = invoice;
                     }
                     // A customer without invoices gets an empty object rather than zero totals.
                     if (!latest)
                         return Response::json(200, object{{"data", object()}});
                     const double current = amountOf(latest->if_contains("total"));
                     object data;
                     // Invoice totals are kept in hundredths. With invoices of 15000 and 5000, the
                     // latter being the latest, the answer holds 200 due in all, 50 for this
                     // invoice and 150 from earlier ones.
                     data["total_due"] = total / 100.0;
                     data["total_due_this_invoice"] = current / 100.0;
                     data["total_due_from_previous_invoice"] = (total - current) / 100.0;
                     data["invoice_due_date"] = field(*latest, "invoice_due_date").toStdString();
                     return Response::json(200, object{{"data", data}});
                 }));

    server.route("GET", "api/downloadCustomerInvoice", signedIn(*store, [store](const Request& request, const object&) {
                     const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
                     const object* invoice = store->find(QStringLiteral("CustomerInvoice"), id);
                     if (!invoice)
                         return Response::json(404, object{{"error", "Invoice not found"}});
                     // An absent key and an explicit null both mean no template, and answer 422 to
                     // set them apart from the 404 of an unknown invoice.
                     const auto* templateId = invoice->if_contains("template_invoice_id");
                     if (!templateId || templateId->is_null())
                         return Response::json(422, object{{"error", "The invoice has no template."}});
                     // An invoice without a number is named after its id, so id 12 gives "INV-12"
                     // in both the printed line and the file name.
                     const QString number = field(*invoice, "invoice_number").isEmpty() ? QStringLiteral("INV-") + id
                                                                                        : field(*invoice, "invoice_number");
                     const QByteArray file = pdfDocument(QStringLiteral("Invoice ") + number).toBase64();
                     return Response::json(
                         200,
                         object{{"file", file.toStdString()},
                                {"file_name", (QStringLiteral("invoices/") + number + QStringLiteral(".pdf")).toStdString()}});
                 }));
});
