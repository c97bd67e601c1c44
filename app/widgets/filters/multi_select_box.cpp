/*
 * Lets the user choose several options by id, in a box that lists their labels and a pop-up dialog
 * with a check row for each option. MultiSelectBox holds the options and the ordered ids, and its
 * setters call refresh(), which works out the text, cursor, height and accessible value anew.
 * openDialog() gives copies of both lists to a SelectionDialog, where a model holds the ticks, a
 * filter proxy narrows what the list view shows, and selection_ follows the ticks. done() closes
 * the dialog with selection_, and the waiting coroutine passes it to setSelectedIds(), the one
 * place that emits selectionChanged.
 */
#include "widgets/filters/multi_select_box.h"

#include "shared/network/styles/colors.h"
#include "ui/accessibility.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/leading_alignment.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

SelectionDialog::SelectionDialog(QString title, QList<LookupOption> options, QStringList selected, QWidget* parent)
    : QFrame(parent)
    , options_(std::move(options))
    , selection_(std::move(selected))
{
    setObjectName(QStringLiteral("selectionDialog"));
    ui::setRole(this, "selection-dialog");
    setMinimumWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    auto* heading = ui::plainLabel(title, this);
    ui::setRole(heading, "selection-heading");
    column->addWidget(heading);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->addAction(ui::materialIcon(ui::MaterialIcon::Search, ColorManager::material::grey), QLineEdit::LeadingPosition);
    column->addWidget(search_);

    model_ = new QStandardItemModel(this);
    // Reads options_ and selection_, since the parameters have been moved into them.
    for (const LookupOption& option : options_) {
        auto* item = new QStandardItem(option.label);
        item->setData(option.id, Qt::UserRole);
        // Without Qt::ItemIsUserCheckable the delegate leaves the check box alone. With it, a tap
        // on the check box itself would toggle twice, once by the delegate and once by the clicked
        // handler, and end where it began.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); // the row's tap ticks it (below)
        item->setCheckState(selection_.contains(option.id) ? Qt::Checked : Qt::Unchecked);
        model_->appendRow(item);
    }
    shown_ = new QSortFilterProxyModel(this);
    shown_->setSourceModel(model_);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("selectionList"));
    list_->setModel(shown_);
    // Equal row heights let the view measure one row instead of each of them, which matters with
    // long lists.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMinimumHeight(200);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(list_, 1);
    // A tap anywhere on a row, or Enter on it, ticks or unticks it.
    const auto toggle = [this](const QModelIndex& index) {
        // The view's index belongs to the proxy, so it is mapped to the model first: with a search
        // on, row 0 of the view may be row 7 of the model.
        if (QStandardItem* item = model_->itemFromIndex(shown_->mapToSource(index)))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
    connect(list_, &QListView::clicked, this, toggle);
    // Qt can also send activated for a mouse click or double click, for which clicked has already
    // toggled the row. A second toggle would undo the first, so activated counts only while the
    // pointer is off the list.
    connect(list_, &QListView::activated, this, [this, toggle](const QModelIndex& index) {
        if (!list_->underMouse())
            toggle(index);
    });
    // selection_ is kept in tick order, not option order: from [a, b], unticking a gives [b] and
    // ticking it again gives [b, a]. The contains() check keeps an id from being listed twice. An
    // id that no row carries stays in the list, as no row can remove it.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked && !selection_.contains(id))
            selection_.append(id);
        else if (item->checkState() != Qt::Checked)
            selection_.removeAll(id);
    });

    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("selectionDone"));
    doneButton->setFlat(true);
    ui::setRole(doneButton, "selection-done");
    connect(doneButton, &QPushButton::clicked, this, &SelectionDialog::done);
    column->addWidget(doneButton, 0, Qt::AlignRight);
    // The search text is taken literally, so characters such as . or * have no special meaning; an
    // empty text shows every row.
    connect(search_, &QLineEdit::textChanged, shown_, &QSortFilterProxyModel::setFilterFixedString);
}

QStringList SelectionDialog::shownLabels() const
{
    QStringList labels;
    for (int row = 0; row < shown_->rowCount(); ++row)
        labels << shown_->index(row, 0).data().toString();
    return labels;
}

void SelectionDialog::setTicked(const QString& label, bool ticked)
{
    // Searches the model rather than the proxy, so an option hidden by the search is found too.
    // The match is on the whole label, with case; a label that is not found changes nothing.
    const auto found = model_->findItems(label);
    if (!found.isEmpty())
        found.first()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool SelectionDialog::isTicked(const QString& label) const
{
    const auto found = model_->findItems(label);
    return !found.isEmpty() && found.first()->checkState() == Qt::Checked;
}

void SelectionDialog::done()
{
    ui::closePopup(this, selection_);
}

MultiSelectBox::MultiSelectBox(QString title, const QIcon& icon, QWidget* parent)
    : QFrame(parent)
    , title_(std::move(title))
{
    setObjectName(QStringLiteral("multiSelectBox"));
    ui::setRole(this, "multi-select-box");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title_);
    // Read as a drop-down named by its title, the chosen names as its value.
    ui::a11y::actsAs(this, QAccessible::ComboBox);
    restyle();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    text_ = ui::plainLabel({}, this);
    ui::setRole(text_, "multi-select-text");
    text_->setWordWrap(false);
    text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    row->addWidget(text_, 1);
    // mark_ stays null without an icon, so refresh() tests it before use.
    if (!icon.isNull()) {
        mark_ = ui::plainLabel({}, this);
        mark_->setPixmap(icon.pixmap(20, 20));
        row->addWidget(mark_, 0, Qt::AlignTop);
    }
    // Comes last, because refresh() writes to text_ and mark_.
    refresh();
}

void MultiSelectBox::setUnknownIds(UnknownId shown)
{
    unknown_ = shown;
    refresh();
}

void MultiSelectBox::setNoOptionsText(QString text)
{
    noOptions_ = std::move(text);
    refresh();
}

// Ids that the new options lack stay selected, and selectionChanged is not emitted; only what the
// box shows changes.
void MultiSelectBox::setOptions(QList<LookupOption> options)
{
    options_ = std::move(options);
    refresh();
}

void MultiSelectBox::setSelectedIds(QStringList ids)
{
    // The same choice handed back (a dialog confirmed unchanged) is no change.
    if (ids == selected_)
        return;
    selected_ = std::move(ids);
    refresh();
    emit selectionChanged(selected_);
}

QString MultiSelectBox::shownText() const
{
    return text_->text();
}

void MultiSelectBox::refresh()
{
    // The same test as in openDialog(), so that look and behaviour agree.
    const bool closed = options_.isEmpty() && !noOptions_.isEmpty();
    setCursor(closed ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (mark_)
        mark_->setVisible(!closed);
    if (closed) {
        text_->setText(noOptions_);
        ui::a11y::setValue(this, noOptions_);
        text_->setAlignment(Qt::AlignCenter);
        ui::setState(text_, "placeholder", false);
        // The label's height plus the row's margins of 10 above and 10 below, measured after the
        // text is set.
        setMinimumHeight(text_->sizeHint().height() + 20);
        return;
    }
    // Set again after the centred text: placed at the leading edge of the direction now (an English
    // name in the Arabic interface too), with the icon across the box at the trailing end.
    text_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    ui::alignByLeadingEdge(text_);
    QStringList lines;
    // An id without an option is shown as unknown_ says. With a = Red, b = Blue and the ids [a, x,
    // b], AsId gives Red, x, Blue; EmptyLine gives Red, an empty line, Blue; Hidden gives Red,
    // Blue.
    for (const QString& id : selected_) {
        // The first option carrying the id names it.
        const auto option = std::find_if(options_.cbegin(), options_.cend(), [&id](const LookupOption& o) { return o.id == id; });
        if (option != options_.cend())
            lines << option->label;
        else if (unknown_ == UnknownId::AsId)
            lines << id;
        else if (unknown_ == UnknownId::EmptyLine)
            lines << QString();
    }
    // Of 12 lines the first ten stay, and the tenth gets the ellipsis at its end. The accessible
    // value is built from the same shortened list.
    if (lines.size() > 10) {
        lines = lines.mid(0, 10);
        lines.last() += QStringLiteral("…");
    }
    // Tests the lines, not selected_: when no chosen id has an option and unknown_ is Hidden, the
    // box shows the placeholder although ids are held.
    const bool none = lines.isEmpty();
    ui::setPlainText(text_, none ? QStringLiteral("Select ") + title_ : lines.join(u'\n'));
    ui::a11y::setValue(this, none ? QString() : lines.join(QStringLiteral(", ")));
    setMinimumHeight(text_->sizeHint().height() + 20);
    ui::setState(text_, "placeholder", none);
}

void MultiSelectBox::openDialog()
{
    if (options_.isEmpty() && !noOptions_.isEmpty())
        return;
    // The box is passed as an argument because arguments are copied into the coroutine frame,
    // while captures would die with this temporary lambda during the wait. QCoro starts the task
    // at once and lets it run on when the returned Task is dropped, so openDialog() returns while
    // the dialog is still open.
    [](QPointer<MultiSelectBox> self) -> QCoro::Task<> {
        auto* dialog = new SelectionDialog(self->title_, self->options_, self->selected_);
        const QVariant result = co_await ui::showDialog(self, dialog);
        // self turns null if the box was destroyed during the wait. A QVariant holding an empty
        // list is still valid, so isValid() tells a missing answer from an empty choice.
        if (!self || !result.isValid())
            co_return; // a tap beside the dialog keeps the old choice
        self->setSelectedIds(result.toStringList());
    }(this);
}

void MultiSelectBox::restyle()
{
    // The border is the focus mark: thicker and in the main colour while focused.
    ui::setState(this, "focused", hasFocus());
}

void MultiSelectBox::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    restyle();
}

void MultiSelectBox::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    restyle();
}

void MultiSelectBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the number pad arrives with KeypadModifier, which would otherwise fail the
    // NoModifier test.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F4)) ||
        (modifiers == Qt::AltModifier && key == Qt::Key_Down)) {
        openDialog();
        // Leaves the event accepted; the base class would ignore it and so pass the key on to the
        // parent widget.
        return;
    }
    QFrame::keyPressEvent(event);
}

void MultiSelectBox::mouseReleaseEvent(QMouseEvent* event)
{
    // After a press Qt sends the release here even if the pointer has left, so dragging off the
    // box before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openDialog();
    QFrame::mouseReleaseEvent(event);
}
