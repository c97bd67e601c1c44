/*
 * Builds a filter form from a Config, turns its state into a JSON body and stores that through
 * Filter::createFilter. The constructor makes one box per criterion in the order of
 * config_.criteria, so an index means the same criterion in both lists. Choices and a search field
 * that the Config leaves out stay null, and the getters answer for them as if nothing had been
 * entered. save() checks the name, locks the form through setSaving(), sends filterBody() and
 * waits. The editor may be destroyed during that wait, so the code after it works with a guarded
 * pointer and a notice owner taken beforehand.
 */
#include "widgets/filters/filter_editor_base.h"

#include "Api/api_request.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/toast.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "ui/text.h"
#include "ui/page_parts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    ui::setRole(label, "field-label");
    return label;
}

// Index 0 is the "Select ..." line that addChoice() puts first, and -1 means no selection; both
// give nullopt, as does a box that was never built. With the default sorting types, index 2 is
// "Descending" and gives "desc".
std::optional<QString> chosen(const QComboBox* box)
{
    if (!box || box->currentIndex() <= 0)
        return std::nullopt;
    return box->currentData().toString();
}

// toStdString() yields UTF-8, the encoding JSON text needs, so names and searches in any script
// survive.
boost::json::value jsonText(const QString& text)
{
    return boost::json::string(text.toStdString());
}

// "Filter Name": the name may not be empty. A tap beside the dialog does not close it.
QCoro::Task<> showEmptyNameDialog(const QWidget* context)
{
    auto* dialog = new ui::AlertDialog;
    dialog->setTitle(QStringLiteral("Filter Name"));
    auto* content = new QWidget(dialog);
    auto* row = new QHBoxLayout(content);
    auto* icon = ui::plainLabel({}, content);
    icon->setPixmap(ui::materialPixmap(ui::MaterialIcon::Error, ColorManager::material::red, 24));
    row->addWidget(icon);
    row->addWidget(ui::plainLabel(QStringLiteral("The filter name must not be empty."), content), 1);
    dialog->setContent(content);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("emptyNameOk"));
    ok->setFlat(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog); });
    dialog->addAction(ok);
    const ui::DialogOptions options{.barrierDismissible = false};
    co_await ui::showDialog(context, dialog, options);
}

// A save's outcome, told however the editor was left: nothing once the session that saved has ended.
void showSaveToast(const ui::NoticeOwner& startedBy, const QString& text, bool success)
{
    if (startedBy.sessionEnded())
        return;
    ui::showToast(text,
                  {.background = success ? ColorManager::material::green : ColorManager::material::red,
                   .textColor = Qt::white,
                   .duration = std::chrono::seconds(2)});
}

} // namespace

// The first text of each pair goes into the saved body as the sorting attribute, the second is
// only displayed. Changing an id therefore changes what is stored.
QList<LookupOption> FilterEditorBase::ticketSortingFields()
{
    return {{QStringLiteral("ticket_number"), QStringLiteral("Ticket Number")},
            {QStringLiteral("created_at"), QStringLiteral("Created Date")},
            {QStringLiteral("updated_at"), QStringLiteral("Updated Date")}};
}

QList<LookupOption> FilterEditorBase::ticketSearchingFields()
{
    return {{QStringLiteral("subject"), QStringLiteral("Subject")}, {QStringLiteral("list_status"), QStringLiteral("Status")}};
}

FilterEditorBase::FilterEditorBase(Config config, QWidget* parent)
    : QWidget(parent)
    , config_(std::move(config))
{
    setObjectName(QStringLiteral("filterEditor"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new EditAppBar(QStringLiteral("Filter"), this);
    // Looked up by object name and null if the bar has no such child, which is why setSaving()
    // tests it.
    back_ = bar->findChild<QAbstractButton*>(QStringLiteral("backButton"));
    page->addWidget(bar);

    const ui::ScrollingColumn scrolling = ui::scrollingColumn(this, 16, 10);
    column_ = scrolling.column;
    // The fields are children of the scrolled widget, not of the editor itself. addChoice() finds
    // the same parent through column_, so column_ must be set before it is called.
    QWidget* body = column_->parentWidget();
    page->addWidget(scrolling.scroll, 1);

    column_->addWidget(sectionLabel(QStringLiteral("Filter Name"), body));
    name_ = new QLineEdit(body);
    name_->setObjectName(QStringLiteral("filterName"));
    name_->setPlaceholderText(QStringLiteral("Filter Name"));
    ui::setRole(name_, "filter-field");
    column_->addWidget(name_);
    column_->addWidget(components::myDivider());

    for (const Criterion& criterion : config_.criteria) {
        const QIcon icon = criterion.iconPath.isEmpty() ? ui::materialIcon(ui::MaterialIcon::Check, ColorManager::mainColor)
                                                        : assets::tintedIcon(criterion.iconPath, ColorManager::mainColor, QSize(24, 24));
        auto* box = new MultiSelectBox(criterion.title, icon, body);
        box->setOptions(criterion.options);
        // Appended once per criterion, without skipping any: filterBody() pairs boxes_[i] with
        // config_.criteria[i].
        boxes_.append(box);
        column_->addWidget(box);
    }
    if (!config_.sortingTypes.isEmpty())
        sortingType_ = addChoice(QStringLiteral("Sorting Type"), config_.sortingTypes);
    if (!config_.sortingFields.isEmpty())
        sortingField_ = addChoice(QStringLiteral("Sorting Field"), config_.sortingFields);
    if (!config_.searchingFields.isEmpty())
        searchingField_ = addChoice(QStringLiteral("Searching Field"), config_.searchingFields);
    if (config_.searchText) {
        column_->addWidget(sectionLabel(QStringLiteral("Search"), body));
        search_ = new QLineEdit(body);
        search_->setObjectName(QStringLiteral("filterSearch"));
        search_->setPlaceholderText(QStringLiteral("Enter your search query"));
        search_->setClearButtonEnabled(true);
        search_->addAction(ui::materialIcon(ui::MaterialIcon::Search, ColorManager::material::grey), QLineEdit::LeadingPosition);
        ui::setRole(search_, "filter-field");
        column_->addWidget(search_);
    }

    // Two pages share this place: 0 is the Save button, 1 the busy bar. setSaving() selects them
    // by these numbers, so the order in which they are added matters.
    saveSlot_ = new QStackedWidget(body);
    save_ = new QPushButton(QStringLiteral("Save"), saveSlot_);
    save_->setObjectName(QStringLiteral("filterSave"));
    save_->setCursor(Qt::PointingHandCursor);
    ui::setRole(save_, "filter-save");
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    auto* busy = new QProgressBar(saveSlot_);
    // An equal minimum and maximum makes the bar show endless activity instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumHeight(6);
    ui::setRole(busy, "filter-busy");
    saveSlot_->addWidget(save_);
    saveSlot_->addWidget(busy);
    // Held at the button's height, so the form does not shift when the much lower busy bar takes
    // its place.
    saveSlot_->setFixedHeight(save_->sizeHint().height());
    column_->addSpacing(8);
    column_->addWidget(saveSlot_);
    column_->addStretch();
}

QComboBox* FilterEditorBase::addChoice(const QString& label, const QList<LookupOption>& options)
{
    QWidget* body = column_->parentWidget();
    column_->addWidget(sectionLabel(label, body));
    auto* box = new QComboBox(body);
    box->setAccessibleName(label);
    box->addItem(QStringLiteral("Select ") + label);
    for (const LookupOption& option : options)
        box->addItem(option.label, option.id);
    column_->addWidget(box);
    return box;
}

QString FilterEditorBase::filterName() const
{
    return name_->text();
}

// An index outside the list gives a null box from value(), and so an empty list.
QStringList FilterEditorBase::selectedIds(int criterion) const
{
    const auto* box = boxes_.value(criterion);
    return box ? box->selectedIds() : QStringList();
}

std::optional<QString> FilterEditorBase::sortingType() const
{
    return chosen(sortingType_);
}

std::optional<QString> FilterEditorBase::sortingField() const
{
    return chosen(sortingField_);
}

std::optional<QString> FilterEditorBase::searchingField() const
{
    return chosen(searchingField_);
}

QString FilterEditorBase::searchText() const
{
    return search_ ? search_->text() : QString();
}

// Updates the box and the stored Config together, so that config() shows a subclass the same
// options as the user sees. An index without a box changes neither.
void FilterEditorBase::setOptions(int criterion, QList<LookupOption> options)
{
    if (auto* box = boxes_.value(criterion)) {
        config_.criteria[criterion].options = options;
        box->setOptions(std::move(options));
    }
}

// A criterion with nothing ticked still gets an entry, with an empty "value" list. For example, an
// untouched form with one "status" criterion gives "filters" [{"value": [], "attribute":
// "status"}], a search for "" in "subject", and sorting by "created_at", "asc".
SavedFilter FilterEditorBase::filterBody() const
{
    boost::json::array filters;
    for (int i = 0; i < boxes_.size(); ++i) {
        boost::json::array ids;
        for (const QString& id : selectedIds(i))
            ids.push_back(jsonText(id));
        filters.push_back(boost::json::object{{"value", std::move(ids)}, {"attribute", jsonText(config_.criteria[i].attribute)}});
    }
    boost::json::object filter;
    filter["period"] = nullptr;
    filter["search"] = boost::json::array{boost::json::object{
        {"type", "like"}, {"value", jsonText(searchText())}, {"attribute", jsonText(searchingField().value_or("subject"))}}};
    filter["filters"] = std::move(filters);
    filter["sorting"] = boost::json::array{boost::json::object{{"attribute", jsonText(sortingField().value_or("created_at"))},
                                                               {"direction", jsonText(sortingType().value_or("asc"))}}};

    SavedFilter body;
    body["name"] = jsonText(filterName());
    body["filter_model"] = jsonText(Filter::filterModel(config_.model));
    // The stored id may be held as an integer or as text. The integer is tried first and is
    // written as a JSON number, text as a JSON string, and with neither the field is null.
    if (const auto id = CacheHelper::getInteger(QStringLiteral("id")))
        body["user_id"] = *id;
    else if (const auto text = CacheHelper::getString(QStringLiteral("id")))
        body["user_id"] = jsonText(*text);
    else
        body["user_id"] = nullptr;
    body["filter"] = std::move(filter);
    return body;
}

boost::json::object FilterEditorBase::idsEntry(const QStringList& ids, const char* attribute)
{
    boost::json::array values;
    for (const QString& id : ids)
        values.push_back(jsonText(id));
    boost::json::object entry;
    entry["value"] = std::move(values);
    entry["attribute"] = attribute;
    return entry;
}

boost::json::object FilterEditorBase::choiceEntry(const std::optional<QString>& choice, const char* attribute)
{
    boost::json::object entry;
    entry["value"] = choice ? jsonText(*choice) : boost::json::value(boost::json::array());
    entry["attribute"] = attribute;
    return entry;
}

boost::json::object FilterEditorBase::criteriaOnly(boost::json::array filters)
{
    boost::json::object filter;
    filter["period"] = nullptr;
    filter["search"] = nullptr;
    filter["filters"] = std::move(filters);
    filter["sorting"] = nullptr;
    return filter;
}

// Switches the flag, the visible page, the input lock and the back button together. save() and
// backRequested() rely on the flag, so it must not be changed separately.
void FilterEditorBase::setSaving(bool saving)
{
    saving_ = saving;
    saveSlot_->setCurrentIndex(saving ? 1 : 0);
    lock_.setLocked(saving);
    // Back is declined while the save is on its way, the bar's as well: it looks it.
    if (back_)
        back_->setEnabled(!saving);
}

QCoro::Task<> FilterEditorBase::save()
{
    // Covers direct calls as well as clicks: a second call during a running save ends here and
    // sends nothing.
    if (saving_)
        co_return;
    if (filterName().isEmpty()) {
        co_await showEmptyNameDialog(this);
        co_return;
    }
    QPointer<FilterEditorBase> self(this);
    // Taken while the editor surely exists; after the wait it may be too late to ask `this` for
    // its owner.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    setSaving(true);
    // The body is built after the form is locked and before the wait, so it holds exactly the
    // choices that stay on screen.
    const WriteOutcome outcome = co_await Filter::createFilter(api::storedToken(), filterBody());
    if (!outcome.stored()) {
        // Told before `self` is tested, so a failure is reported even if the editor has gone.
        showSaveToast(startedBy, QStringLiteral("Failed to save filter: ") + outcome.sentence(), false);
        if (self)
            setSaving(false);
        co_return; // every choice stays
    }
    showSaveToast(startedBy, QStringLiteral("Filter saved successfully!"), true);
    if (!self)
        co_return;
    // Stored: the editor shows what was saved until it has closed.
    saveSlot_->setCurrentIndex(0);
    emit saved();
    // A receiver of saved() may have destroyed the editor, so `self` is tested again before `this`
    // is used.
    auto* navigator = self ? ui::Navigator::of(this) : nullptr;
    // If there is no navigator, or it removed no route for this editor, the form remains on screen
    // and has to be unlocked for further use.
    if (self && !(navigator && navigator->removeRouteOf(this)))
        setSaving(false);
}

FilterEditorBase::Answer FilterEditorBase::backRequested()
{
    return saving_ ? Answer::Decline : Answer::Close;
}
