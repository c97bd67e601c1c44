/*
 * Builds the bodies, keys and entries that the list calls and the page cache exchange, and takes
 * them apart again. The list and child builders fill the optional lists of a query, and toMap
 * sends just those that are set, so unset and empty mean different things on the wire. Keys are
 * put together by ListDataKey and ChildDataKey and recognised by isPageOf, so a change to their
 * form has to be made on both sides. Cached pages are wrapped by ModuleEntry::make and reached
 * through rows.
 */
#include "Api/api_types.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

boost::json::string jsonText(const QString& text)
{
    // The view points into this local buffer, so the result has to be a string that owns its
    // characters, not a view.
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace

RecordMap ApiResult::toMap() const
{
    return {{"data", data}, {"statusCode", statusCode}};
}

FilterCriterion FilterCriterion::parent(const QString& attribute, const QString& parentId)
{
    // Filled in member order: the list of values first, then the attribute.
    return {{parentId}, attribute};
}

RecordMap FilterCriterion::toMap() const
{
    boost::json::array values;
    values.reserve(std::size_t(value.size()));
    for (const QString& v : value)
        values.emplace_back(jsonText(v));
    return {{"value", std::move(values)}, {"attribute", jsonText(attribute)}};
}

ListQuery ListQuery::list(const QString& model, int page, const RecordMap* savedFilter)
{
    ListQuery query;
    query.model = model;
    query.page = page;
    const RecordMap* filter = savedFilter ? json::object(*savedFilter, "filter") : nullptr;
    if (!filter)
        return query;
    // An empty saved list leaves the target unset, so toMap omits its key instead of sending [].
    auto take = [filter](std::string_view key, std::optional<boost::json::array>& target) {
        if (const auto* list = json::array(*filter, key); list && !list->empty())
            target = *list;
    };
    take("filters", query.filters);
    take("sorting", query.sorting);
    take("search", query.search);
    take("period", query.period);
    return query;
}

ListQuery ListQuery::child(const QString& model, int page, const QString& parentAttribute, const QString& parentId)
{
    ListQuery query;
    query.model = model;
    query.page = page;
    query.filters = boost::json::array{FilterCriterion::parent(parentAttribute, parentId).toMap()};
    // Set but empty, unlike in a top-level query: toMap then sends "sorting", "search" and
    // "period" as [].
    query.sorting.emplace();
    query.search.emplace();
    query.period.emplace();
    return query;
}

RecordMap ListQuery::toMap() const
{
    RecordMap map{{"model", jsonText(model)}, {"page", page}};
    // Each pair holds a pointer to an optional: *list asks whether the list is set, **list is the
    // array itself.
    for (auto [key, list] : {std::pair{"filters", &filters}, {"sorting", &sorting}, {"search", &search}, {"period", &period}})
        if (*list)
            map[key] = **list;
    return map;
}

QString ListDataKey(const QString& model, const QString& filterId, int page)
{
    return model + u'F' + filterId + u'P' + QString::number(page);
}

namespace {

// Key forms of their own that screens use for a model's pages, after the model name. Known here, not
// told by the screens, so that a change check made before any screen's code is loaded applies them.
struct KeyForm {
    QLatin1String model;
    QLatin1String form;
};
constexpr KeyForm keyForms[] = {
    // The time-off calendar's two modes: "EmployeeAvailabilityFormDateAll" and "…Me".
    {QLatin1String("EmployeeAvailabilityForm"), QLatin1String("Date")},
};

} // namespace

bool isPageOf(const QString& dataKey, const QString& model)
{
    // Anchored at both ends and limited to digits: the rest "F0P1" matches, while "FormF0P1", left
    // when a longer model name begins with this one, does not.
    static const QRegularExpression listRest(QStringLiteral("^F\\d+P\\d+$"));
    if (!dataKey.startsWith(model))
        return false;
    const QStringView rest = QStringView(dataKey).mid(model.size());
    if (rest.startsWith(QLatin1String("ModelId")) || listRest.match(rest.toString()).hasMatch())
        return true;
    // For "EmployeeAvailabilityFormDateAll" the rest is "DateAll", which begins with the form
    // "Date". The model has to be equal too, so the form does not apply to other models.
    return std::any_of(std::begin(keyForms), std::end(keyForms),
                       [&](const KeyForm& form) { return form.model == model && rest.startsWith(form.form); });
}

QString ChildDataKey(const QString& childModel, const QString& parentAttribute, const QString& parentId, int page)
{
    QString attribute = parentAttribute;
    // Writing to index 0 needs at least one character, hence the check for an empty attribute.
    if (!attribute.isEmpty())
        attribute[0] = attribute[0].toUpper();
    return childModel + QLatin1String("ModelId") + attribute + parentId + u'P' + QString::number(page);
}

const boost::json::array* ModuleEntry::rows(const boost::json::value& entry)
{
    // Both levels have to be present: an entry whose "data" is directly a list, as in a failure
    // map, gives nullptr.
    const auto* map = entry.if_object();
    const auto* page = map ? json::object(*map, "data") : nullptr;
    return page ? json::array(*page, "data") : nullptr;
}

boost::json::array* ModuleEntry::rows(boost::json::value& entry)
{
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is valid because the caller's entry is not const.
    return const_cast<boost::json::array*>(rows(std::as_const(entry)));
}

void ModuleEntry::dropPasswords(boost::json::value& entry)
{
    // An entry of another shape is left untouched, and only a row's own "password" key goes, not
    // one nested deeper in the row.
    if (auto* list = rows(entry))
        for (auto& row : *list)
            if (auto* record = row.if_object())
                record->erase("password");
}

RecordMap ModuleEntry::make(boost::json::value page, boost::json::value lastUpdated)
{
    // Wrapped first, because dropPasswords finds the rows through the outer "data".
    boost::json::value entry = boost::json::object{{"data", std::move(page)}, {"lastUpdated", std::move(lastUpdated)}};
    dropPasswords(entry);
    return std::move(entry.get_object());
}

RecordMap moduleMap(const QString& dataKey)
{
    return {{"dataKey", jsonText(dataKey)}, {"lastUpdated", nullptr}};
}

QString dataKeyOf(const boost::json::value& module)
{
    const auto* map = module.if_object();
    return map ? json::string(*map, "dataKey").value_or(QString()) : QString();
}
