/*
 * Draws the filter chips from two pieces of state, the copied filter records and the "All" flag,
 * and throws all chips away and builds new ones whenever either changes. Lookups by id do not use
 * a separate index: they search the chip frames for the properties written while building. Taps
 * leave as signals carrying the id, except the close mark, which first runs a dialog coroutine and
 * then edits the strip's own copy. Button pointers handed out earlier are stale after a rebuild.
 */
#include "shared/list/saved_filter_strip.h"

#include "core/detach.h"
#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/page_parts.h"
#include "ui/icons.h"
#include "widgets/container/asset_image.h"
#include "widgets/search/search_field_with_filter.h"
#include "ui/text.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int closedSlot = 50;
constexpr int openSlot = 300;

// A record that is not an object, or has no "id", gives an empty text, so it still gets a chip,
// with an empty filter id.
QString idOf(const boost::json::value& record)
{
    const auto* object = record.if_object();
    const auto* id = object ? object->if_contains("id") : nullptr;
    return id ? json::textOf(*id) : QString();
}

// The value is compared as text with "1"; a missing "active", or a record that is not an object,
// counts as inactive.
bool isActive(const boost::json::value& record)
{
    const auto* object = record.if_object();
    const auto* active = object ? object->if_contains("active") : nullptr;
    return active && json::textOf(*active) == QLatin1String("1");
}

// One chip: a label button and, for saved filters, a close mark.
QFrame* makeChip(const QString& label, bool highlighted, QAbstractButton** labelButton, QAbstractButton** close)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("chip"));
    chip->setProperty("highlighted", highlighted);
    ui::setRole(chip, "filter-chip");
    chip->setFixedHeight(34);
    auto* row = new QHBoxLayout(chip);
    // A null `close` means a chip without a close mark, as for "All": the right margin is then 12
    // like the left one, instead of 4 beside the mark.
    row->setContentsMargins(12, 0, close ? 4 : 12, 0);
    row->setSpacing(2);
    auto* button = new QPushButton(label, chip);
    button->setObjectName(QStringLiteral("chipLabel"));
    button->setFont(styles::dmSansFont(14, 500));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    row->addWidget(button);
    *labelButton = button;
    if (close) {
        auto* mark = new QToolButton(chip);
        mark->setObjectName(QStringLiteral("chipClose"));
        mark->setAccessibleName(QStringLiteral("Delete ") + label);
        mark->setIcon(ui::materialIcon(ui::MaterialIcon::Close, highlighted ? ColorManager::white : ColorManager::mainColorDark));
        mark->setIconSize(QSize(16, 16));
        mark->setAutoRaise(true);
        mark->setCursor(Qt::PointingHandCursor);
        row->addWidget(mark);
        *close = mark;
    }
    return chip;
}

} // namespace

SavedFilterStrip::SavedFilterStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("savedFilterStrip"));
    QHBoxLayout* row = ui::chipRow(this);
    QWidget* content = row->parentWidget();
    // This stretch and the one added last share the spare width, which keeps the slot, the icon
    // and the chips centred as a group.
    row->addStretch(1);

    searchSlot_ = new QWidget(content);
    searchSlot_->setObjectName(QStringLiteral("searchSlot"));
    auto* slotRow = new QHBoxLayout(searchSlot_);
    slotRow->setContentsMargins(0, 0, 0, 0);
    searchSlot_->setFixedWidth(closedSlot);
    searchSlot_->hide();
    row->addWidget(searchSlot_);

    auto* editor = new QToolButton(content);
    editor->setObjectName(QStringLiteral("filterEditorButton"));
    editor->setAccessibleName(QStringLiteral("Filter"));
    editor->setIcon(assets::tintedIcon(assets::icons::filterList, ColorManager::mainColorDark, QSize(26, 26)));
    editor->setIconSize(QSize(26, 26));
    editor->setAutoRaise(true);
    editor->setCursor(Qt::PointingHandCursor);
    connect(editor, &QToolButton::clicked, this, &SavedFilterStrip::editorTapped);
    editor_ = editor;
    row->addWidget(editor);

    chips_ = new QWidget(content);
    chipRow_ = new QHBoxLayout(chips_);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(8);
    row->addWidget(chips_);
    row->addStretch(1);
    all_ = nullptr;
    // Gives the strip its "All" chip at once, before any filters are set.
    rebuildChips();
}

void SavedFilterStrip::setFilters(const boost::json::array& savedFilters)
{
    filters_ = savedFilters;
    rebuildChips();
}

void SavedFilterStrip::setAllSelected(bool selected)
{
    allSelected_ = selected;
    rebuildChips();
}

void SavedFilterStrip::setSearchField(QWidget* field)
{
    if (!field)
        return;
    // Adding the field to the layout makes the slot its parent; until then the slot stays hidden
    // and takes no room in the row.
    searchSlot_->layout()->addWidget(field);
    searchSlot_->show();
    if (auto* search = qobject_cast<SearchFieldWithFilter*>(field)) {
        // Only this field type reports opening and closing; any other widget leaves the slot at
        // its closed width of 50.
        connect(search, &SearchFieldWithFilter::searchChanged, searchSlot_,
                [this](const QString&, const QString&, bool open) { searchSlot_->setFixedWidth(open ? openSlot : closedSlot); });
    }
}

QAbstractButton* SavedFilterStrip::chip(const QString& id) const
{
    for (QFrame* frame : chips_->findChildren<QFrame*>(QStringLiteral("chip"), Qt::FindDirectChildrenOnly)) {
        // "All" has no filterId, which reads as an empty text, so without the isFilter test
        // chip("") could return "All". When several records share an id, the first chip found is
        // returned.
        if (frame->property("filterId").toString() == id && frame->property("isFilter").toBool())
            return frame->findChild<QAbstractButton*>(QStringLiteral("chipLabel"));
    }
    return nullptr;
}

QAbstractButton* SavedFilterStrip::closeMark(const QString& id) const
{
    QAbstractButton* label = chip(id);
    // Label and close mark are children of the same chip frame, so the label's parent leads to the
    // mark.
    return label ? label->parentWidget()->findChild<QAbstractButton*>(QStringLiteral("chipClose")) : nullptr;
}

bool SavedFilterStrip::isHighlighted(const QString& id) const
{
    QAbstractButton* label = chip(id);
    return label && label->parentWidget()->property("highlighted").toBool();
}

void SavedFilterStrip::rebuildChips()
{
    // The chips go once control returns to the event loop: one of them may be sending the tap.
    while (QLayoutItem* item = chipRow_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Detaching the old chip at once keeps chip() from finding it among the children of
            // chips_ while its deletion is still pending.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands over the layout item alone; deleting it does not delete the widget it
        // held.
        delete item;
    }
    QAbstractButton* allButton = nullptr;
    QFrame* all = makeChip(QStringLiteral("All"), allSelected_, &allButton, nullptr);
    all->setParent(chips_);
    all->setProperty("isFilter", false);
    connect(allButton, &QAbstractButton::clicked, this, &SavedFilterStrip::allTapped);
    chipRow_->addWidget(all);
    all_ = allButton;

    for (const boost::json::value& record : filters_) {
        const QString id = idOf(record);
        const auto* object = record.if_object();
        const auto* name = object ? object->if_contains("name") : nullptr;
        QAbstractButton* label = nullptr;
        QAbstractButton* close = nullptr;
        QFrame* chip = makeChip(name ? json::textOf(*name) : QString(), isActive(record), &label, &close);
        chip->setParent(chips_);
        chip->setProperty("filterId", id);
        chip->setProperty("isFilter", true);
        // The id is captured by value, so the tap does not depend on filters_, which may be
        // replaced while the chip exists.
        connect(label, &QAbstractButton::clicked, this, [this, id] { emit filterTapped(id); });
        connect(close, &QAbstractButton::clicked, this, [this, id] { detach(askToDelete(id)); });
        chipRow_->addWidget(chip);
    }
}

QCoro::Task<> SavedFilterStrip::askToDelete(QString id)
{
    // The strip may be destroyed while the dialog is open, so it is checked after the wait. The id
    // is a by-value parameter and lives in the coroutine for the same reason.
    QPointer<SavedFilterStrip> self(this);
    auto* dialog = new ui::AlertDialog;
    dialog->setTitle(QStringLiteral("Delete Filter"));
    auto* text = ui::plainLabel(QStringLiteral("Are you sure you want to delete this filter?"));
    text->setWordWrap(true);
    dialog->setContent(text);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteButton"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog, false); });
    connect(remove, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog, true); });
    dialog->addAction(cancel);
    dialog->addAction(remove);
    const QVariant answer = co_await ui::showDialog(this, dialog);
    // Only the Delete button closes with true; an invalid QVariant also converts to false and
    // leaves the filter alone.
    if (!self || !answer.toBool())
        co_return;
    // Only the chip at the first position with that id goes.
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
        // The record is looked up again after the wait because setFilters() may have replaced the
        // records meanwhile. If the id is gone by then, nothing is erased but the signal is still
        // sent. The loop must stop after erase(), which invalidates the iterator.
        if (idOf(*it) == id) {
            filters_.erase(it);
            break;
        }
    }
    rebuildChips();
    // Sent last, when the chips already match filters_, so a handler may call setFilters() and no
    // later step here undoes it.
    emit deleteConfirmed(id);
}
