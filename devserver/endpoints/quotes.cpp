// The quote screens' endpoints: the counters of the new-quote form ("getFinalQuoteNumber",
// "getFinalLeadsId", each {"data": integer}), its choice lists ("getLeads" and "getCustomer", objects
// mapping an id to a name; "getService", an array of service objects) and a quote as a PDF document
// ("downloadQuote?id="). Quotes are the seeded "Quote" records; one without "quote_template_id" cannot be
// printed. A quote whose "pdf_reply" is "raw" answers the PDF bytes themselves, any other the JSON
// object {"file": Base64, "file_name"} ("file_name" left out when the quote has "pdf_name" null).

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;
using boost::json::object;

// The largest whole number under the key among the model's records, or the floor when none is larger.
std::int64_t largest(Store& store, const QString& model, std::string_view key, std::int64_t floor)
{
    std::int64_t last = floor;
    for (const auto& entry : store.records(model)) {
        const auto* record = entry.if_object();
        const auto* value = record ? record->if_contains(key) : nullptr;
        if (value && value->is_int64())
            last = std::max(last, value->get_int64());
        else if (value && value->is_string())
            last = std::max<std::int64_t>(last, qtext(*value).toLongLong());
    }
    return last;
}

// The model's records by id, named by "name" (null when a record has none).
object namesById(Store& store, const QString& model)
{
    object names;
    for (const auto& entry : store.records(model)) {
        const auto* record = entry.if_object();
        if (!record || !record->contains("id"))
            continue;
        const auto* name = record->if_contains("name");
        names[field(*record, "id").toStdString()] = name ? *name : boost::json::value(nullptr);
    }
    return names;
}

} // namespace

static devserver::EndpointSet quoteEndpoints([](devserver::Server& server) {
    Store* store = &server.store();

    server.route("GET", "api/getFinalQuoteNumber", signedIn(*store, [store](const Request&, const object&) {
                     return Response::json(200, object{{"data", largest(*store, QStringLiteral("Quote"), "quote_number", 4000) + 1}});
                 }));
    server.route("GET", "api/getFinalLeadsId", signedIn(*store, [store](const Request&, const object&) {
                     return Response::json(200, object{{"data", largest(*store, QStringLiteral("Leads"), "id", 0) + 1}});
                 }));
    server.route("GET", "api/getLeads", signedIn(*store, [store](const Request&, const object&) {
                     return Response::json(200, namesById(*store, QStringLiteral("Leads")));
                 }));
    server.route("GET", "api/getCustomer", signedIn(*store, [store](const Request&, const object&) {
                     return Response::json(200, namesById(*store, QStringLiteral("Customer")));
                 }));
    server.route("GET", "api/getService", signedIn(*store, [store](const Request&, const object&) {
                     boost::json::array services;
                     for (const auto& entry : store->records(QStringLiteral("Service")))
                         if (const auto* record = entry.if_object()) {
                             object service;
                             for (const char* key : {"id", "name", "category", "amount", "description"})
                                 if (const auto* value = record->if_contains(key))
                                     service[key] = *value;
                             services.push_back(std::move(service));
                         }
                     return Response::json(200, std::move(services));
                 }));

    server.route("GET", "api/downloadQuote", signedIn(*store, [store](const Request& request, const object&) {
                     const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
                     const object* quote = store->find(QStringLiteral("Quote"), id);
                     if (!quote)
                         return Response::json(404, object{{"error", "Quote not found"}});
                     const auto* templateId = quote->if_contains("quote_template_id");
                     if (!templateId || templateId->is_null())
                         return Response::json(422, object{{"error", "The quote has no template."}});
                     const QByteArray pdf = pdfDocument(QStringLiteral("Quote ") + field(*quote, "quote_number"));
                     if (field(*quote, "pdf_reply") == QLatin1String("raw")) {
                         return Response::text(200, pdf, "application/pdf");
                     }
                     object reply{{"file", pdf.toBase64().toStdString()}};
                     const auto* name = quote->if_contains("pdf_name");
                     if (!name)
                         reply["file_name"] =
                             (QStringLiteral("quotes/quote_") + field(*quote, "quote_number") + QStringLiteral(".pdf")).toStdString();
                     else if (!name->is_null())
                         reply["file_name"] = *name;
                     return Response::json(200, std::move(reply));
                 }));
});
