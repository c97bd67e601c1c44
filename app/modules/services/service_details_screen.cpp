/*
 * Builds the whole page once in the constructor from its own copy of the service record, as a
 * column of bordered boxes under the app bar. Plain values become labels whose object names double
 * as the lookup keys of shown(), so a renamed label can no longer be found there. The refresh
 * operation travels with the screen: a successful edit replaces this page by a new one that gets
 * the same operation, and a back request runs it before the page is removed.
 */
#include "modules/services/service_details_screen.h"
#include "shared/forms/form_screen.h"

#include "core/detach.h"
#include "core/json.h"
#include "modules/services/service_form_screen.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/record_values.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/html/note_html_view.h"
#include "shared/forms/edit_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor serviceBoxBorder = ColorManager::primaryBTNColorYellow;

// Falls back to a plain label when the key is absent or null; an empty string still gets the HTML
// view. Only the view receives objectName, so a lookup by that name finds nothing while the
// fallback text is showing.
QWidget* htmlOr(const boost::json::object& record, const char* key, const QString& missing, const QString& objectName)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return entity::label(missing, 14);
    auto* view = new NoteHtmlView(json::textOr(record, key, QString()));
    view->setObjectName(objectName);
    return view;
}

} // namespace

ServiceDetailsScreen::ServiceDetailsScreen(boost::json::object service, services::Refresh refresh, QWidget* parent)
    : QWidget(parent)
    , service_(std::move(service))
    , refresh_(std::move(refresh))
{
    // From here on the code reads service_, since the constructor's parameter has been moved from.
    auto* bar = new DetailsAppBar({
        .title = QStringLiteral("Service Details"),
        .backScreenBuilder = [] { return new ServiceViewScreen; },
        .record = service_,
        .editForm = [](const boost::json::object& service) { return forms::openEdit(u"ServiceEditScreen", service); },
        .onEdited = [this](const boost::json::object& stored) { forms::showFresh(this, new ServiceDetailsScreen(stored, refresh_)); },
    });
    QVBoxLayout* column = entity::scrollingPage(this, bar, QStringLiteral("ServiceDetailsScreen"), 16, ColorManager::white);
    column->setSpacing(16);

    // Names a label in passing and returns it, so that it can be nested in the box calls below.
    const auto named = [](QLabel* label, const QString& name) {
        label->setObjectName(name);
        return label;
    };
    column->addWidget(entity::box(
        QStringLiteral("Name"),
        named(entity::label(json::textOr(service_, "name", QStringLiteral("N/A")), 15, 600), QStringLiteral("Name")), serviceBoxBorder));
    column->addWidget(entity::box(
        QStringLiteral("Category"),
        entity::pairRow(
            named(entity::label(json::textOr(service_, "category", QStringLiteral("N/A")), 15, 600), QStringLiteral("Category")),
            named(entity::label(QStringLiteral("Active ") + (isFlagSet(service_, "active") ? QStringLiteral("Yes") : QStringLiteral("No")),
                                14),
                  QStringLiteral("Active"))),
        serviceBoxBorder));
    column->addWidget(entity::box(
        QStringLiteral("Description"),
        htmlOr(service_, "description", QStringLiteral("No description available"), QStringLiteral("description")), serviceBoxBorder));
    // A stored amount of "12.50" reads "$12.50"; without an amount the label reads "$0.00".
    column->addWidget(entity::box(
        QStringLiteral("Type"),
        entity::pairRow(named(entity::label(services::detailsTypeText(service_), 15, 600), QStringLiteral("Type")),
                        named(entity::label(QStringLiteral("$") + json::textOr(service_, "amount", QStringLiteral("0.00")), 15, 600),
                              QStringLiteral("Price"))),
        serviceBoxBorder));
    column->addWidget(
        entity::box(QStringLiteral("Invoice Footer"),
                    htmlOr(service_, "invoice_footer_text", QStringLiteral("No invoice footer available"), QStringLiteral("invoiceFooter")),
                    serviceBoxBorder));
    // The contains() test has to come before at(), which throws for an absent key. An absent or
    // null date reads "Created Date N/A".
    const QString created = entity::datePart(service_, "created_at");
    QLabel* date = named(
        entity::label(QStringLiteral("Created Date ") +
                          (service_.contains("created_at") && !service_.at("created_at").is_null() ? created : QStringLiteral("N/A")),
                      11, 400, ColorManager::material::grey),
        QStringLiteral("Created Date"));
    column->addWidget(date, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Searches the child labels by object name; a name no label carries gives an empty string.
QString ServiceDetailsScreen::shown(const QString& what) const
{
    const auto* label = findChild<QLabel*>(what);
    return label ? label->text() : QString();
}

// Starts the refresh without waiting for it and closes at once. The operation handed out by
// ServiceViewScreen holds its own guarded pointer to the list, so it does not need this page to
// stay alive.
ui::BackRequestHandler::Answer ServiceDetailsScreen::backRequested()
{
    if (refresh_)
        detach(refresh_());
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this);
    return Answer::Handled;
}
