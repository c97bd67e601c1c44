/*
 * Builds a box showing the current choice and, when it is clicked, a modal dialog in which the
 * user searches a list and picks one item. Both turn the JSON items into the same id and name
 * pairs, so box and list agree on every text. A click starts a coroutine that waits for the
 * dialog, whose list model filters as the user types and hands back the id of the picked row. That
 * id goes to the caller's callback. The box never changes its own text: a new choice appears only
 * when the caller builds another box with the new id.
 */
#include "shared/components/dropdowns.h"

#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/style_roles.h"
#include "ui/accessibility.h"
#include "ui/direction.h"
#include "ui/icons.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QKeyEvent>
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace constants {

namespace {

struct Choice {
    QString id;
    QString name;
};

// Keeps the order of the items and skips entries that are not objects. A missing key becomes the
// text "null", so an item with only the id "7" is listed as "null" and can still be picked.
std::vector<Choice> choicesOf(const boost::json::array& items)
{
    std::vector<Choice> choices;
    choices.reserve(items.size());
    for (const auto& item : items) {
        const auto* map = item.if_object();
        if (!map)
            continue;
        const auto* id = json::find(*map, "id");
        const auto* name = json::find(*map, "name");
        choices.push_back({id ? json::textOf(*id) : QStringLiteral("null"), name ? json::textOf(*name) : QStringLiteral("null")});
    }
    return choices;
}

// The box: an amber rounded border, a person icon and one line of text.
class SingleDropdownBox : public QPushButton {
public:
    SingleDropdownBox(const QString& text, bool chosen, const QString& label)
        : chosen_(chosen)
    {
        setText(text);
        setObjectName(QStringLiteral("singleDropdown"));
        // Read as a drop-down named by its label, its choice as its value.
        ui::a11y::actsAs(this, QAccessible::ComboBox);
        setAccessibleName(label);
        ui::a11y::setValue(this, this->text());
        // A box rebuilt when its items come keeps its place in the Tab order.
        ui::a11y::followLayoutInTabOrder(this);
        setCursor(Qt::PointingHandCursor);
        setFont(styles::dmSansFont(16, 500));
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui::setRole(this, "dropdown-box");
    }

    bool isChosen() const { return chosen_; }
    // Lets a layout shrink the box below the width of its text; paintEvent then shortens the text
    // with an ellipsis.
    QSize minimumSizeHint() const override { return QSize(80, 52); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and Enter open the choices too, as Space does.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres a 1-pixel pen on whole pixels, so the border stays sharp
        // and is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(ColorManager::material::amber, hasFocus() ? 2 : 1));
        painter.setBrush(underMouse() ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 0));
        painter.drawRoundedRect(box, 8, 8);

        const int iconSize = 22;
        // The rectangles are written for left-to-right and mirrored by visualRect. In a box 300
        // wide the icon starts at x = 12, or at 266 when the layout runs right to left.
        const QRect iconRect = QStyle::visualRect(layoutDirection(), rect(), QRect(12, (height() - iconSize) / 2, iconSize, iconSize));
        painter.drawPixmap(iconRect,
                           ui::materialPixmap(ui::MaterialIcon::Person, ColorManager::material::black54, iconSize, devicePixelRatioF()));
        // The text begins after margin, icon and gap, 12 + 22 + 10 = 44, and leaves 12 at the end:
        // 244 pixels in a box 300 wide.
        const QRect textRect = QStyle::visualRect(layoutDirection(), rect(),
                                                  QRect(12 + iconSize + 10, 0, width() - (12 + iconSize + 10) - 12, height()));
        painter.setFont(font());
        painter.setPen(chosen_ ? ColorManager::black : ColorManager::material::black54);
        const Qt::Alignment start = ui::startAlignment(layoutDirection());
        ui::useTextDirection(&painter, text());
        painter.drawText(textRect, int(Qt::AlignVCenter | start), fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    // Kept apart from the text, since the text alone can't tell a placeholder from an item that
    // has the same name. Selects the text colour.
    bool chosen_;
};

// The filtered list of the selection dialog.
class ChoiceModel : public QAbstractListModel {
public:
    ChoiceModel(std::vector<Choice> choices, std::optional<QString> selectedId, QObject* parent)
        : QAbstractListModel(parent)
        , all_(std::move(choices))
        , selectedId_(std::move(selectedId))
    {
        for (std::size_t i = 0; i < all_.size(); ++i)
            shown_.push_back(i);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(shown_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows count the filtered list, not all items, so the bound is the size of shown_.
        if (!index.isValid() || index.row() >= int(shown_.size()))
            return {};
        const Choice& choice = all_[shown_[std::size_t(index.row())]];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return choice.name;
        case Qt::UserRole:
            return choice.id;
        case Qt::CheckStateRole:
            return {};
        case Qt::UserRole + 1:
            // Marks each row whose id equals the selected one, so duplicate ids are all ticked,
            // while the box shows the name of the first. Without a selected id no row is marked.
            return selectedId_ && choice.id == *selectedId_;
        default:
            return {};
        }
    }

    // Rebuilds the visible rows from all items on each change, so deleting a letter brings rows
    // back. Case is ignored and the match may sit anywhere in the name: of "Cairo" and
    // "Alexandria", typing "AI" leaves only "Cairo". Spaces are not trimmed and count as part of
    // the query.
    void filter(const QString& query)
    {
        const QString needle = query.toLower();
        // The rows may change only between the begin and end calls; the view then drops its old
        // indexes instead of using rows that no longer exist.
        beginResetModel();
        shown_.clear();
        for (std::size_t i = 0; i < all_.size(); ++i)
            if (needle.isEmpty() || all_[i].name.toLower().contains(needle))
                shown_.push_back(i);
        endResetModel();
    }

private:
    std::vector<Choice> all_;
    // Positions in all_, in ascending order. Every entry must stay below the size of all_, which
    // does not change after construction.
    std::vector<std::size_t> shown_;
    std::optional<QString> selectedId_;
};

// A row: the name, and a green check mark at the end edge on the selected item.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole row itself and does not call the base paint; initStyleOption is still needed
    // to fill in the text and font from the model.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        painter->save();
        if (opt.state & QStyle::State_MouseOver)
            painter->fillRect(opt.rect, QColor(0, 0, 0, 12));
        const bool selected = index.data(Qt::UserRole + 1).toBool();
        const Qt::LayoutDirection direction = opt.direction;
        const int check = 24;
        // A selected row gives up 32 more pixels for the check mark and its gap: in a row 400 wide
        // the text gets 336 instead of 368, so a long name never runs under the mark.
        const QRect textArea = QStyle::visualRect(direction, opt.rect, opt.rect.adjusted(16, 0, -(16 + (selected ? check + 8 : 0)), 0));
        painter->setFont(opt.font);
        painter->setPen(ColorManager::material::black87);
        ui::useTextDirection(painter, opt.text);
        painter->drawText(textArea, int(Qt::AlignVCenter | ui::startAlignment(direction)),
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textArea.width()));
        if (selected) {
            const QRect checkRect = QStyle::visualRect(
                direction, opt.rect, QRect(opt.rect.right() - 16 - check, opt.rect.center().y() - check / 2, check, check));
            painter->drawPixmap(checkRect, ui::materialPixmap(ui::MaterialIcon::Check, ColorManager::material::green, check, 2.0));
        }
        // The view paints its rows with one painter, so pen and font must be put back before the
        // next row.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The fixed height of 48 suits the list's uniform item sizes. The list is 300 high and so
        // shows six full rows and part of a seventh, a hint that it scrolls.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 48);
    }
};

// Takes its arguments by value because it outlives the click that started it: references would
// dangle once it suspends. The guarded pointers turn null if a widget is destroyed while the
// dialog is open.
QCoro::Task<> chooseFor(QPointer<QWidget> box, QPointer<QWidget> context, const boost::json::array items, QString label,
                        std::optional<QString> selectedId, std::function<void(std::optional<QString>)> onChanged)
{
    QWidget* const over = context ? context.data() : box.data();
    auto result = co_await showSingleSelectionDialog(over, items, std::move(selectedId), label);
    // With the box gone the result is dropped, since the callback may refer to a screen destroyed
    // along with it.
    if (!box)
        co_return;
    if (onChanged)
        onChanged(std::move(result));
}

} // namespace

QWidget* buildSingleDropdown(QWidget* context, const boost::json::array& items, const QString& label,
                             std::function<void(std::optional<QString>)> onChanged, std::optional<QString> selectedId)
{
    std::optional<QString> shown;
    if (selectedId) {
        // The first match wins. With the label "City" and an item "7" named "Cairo", the id "7"
        // shows "Cairo"; an id that matches nothing, such as "9", shows "Select City", as having
        // no id does.
        for (const Choice& choice : choicesOf(items)) {
            if (choice.id == *selectedId) {
                shown = choice.name;
                break;
            }
        }
    }
    auto* box = new SingleDropdownBox(shown.value_or(QStringLiteral("Select ") + label), shown.has_value(), label);
    // The lambda holds its own copy of the items, so later changes to the caller's array do not
    // reach this box. Each click passes fresh copies on, which lets the box be opened repeatedly.
    QObject::connect(box, &QPushButton::clicked, box,
                     [box, context = QPointer<QWidget>(context), items, label, selectedId, onChanged = std::move(onChanged)] {
                         chooseFor(box, context, items, label, selectedId, onChanged); // runs on by itself
                     });
    return box;
}

QCoro::Task<std::optional<QString>> showSingleSelectionDialog(QWidget* context, boost::json::array items, std::optional<QString> selectedId,
                                                              QString label)
{
    auto* dialog = new ui::AlertDialog;
    dialog->setObjectName(QStringLiteral("singleSelectionDialog"));
    dialog->setTitle(label);
    dialog->setMaximumWidth(560);
    dialog->setMinimumWidth(360);

    auto* content = new QWidget(dialog);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* search = new QLineEdit(content);
    search->setObjectName(QStringLiteral("singleSelectionSearch"));
    search->setPlaceholderText(QStringLiteral("Search..."));
    search->setAccessibleName(QStringLiteral("Search"));
    search->setFont(styles::dmSansFont(16));
    search->addAction(ui::materialIcon(ui::MaterialIcon::Search, ColorManager::material::black54), QLineEdit::LeadingPosition);
    column->addWidget(search);

    auto* list = new QListView(content);
    list->setObjectName(QStringLiteral("singleSelectionList"));
    list->setAccessibleName(label);
    list->setFixedHeight(300);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFont(styles::dmSansFont(16));
    ui::setRole(list, "dropdown-choices");
    // The view does not take ownership of its model or delegate; making the list their parent
    // frees them together with it.
    auto* model = new ChoiceModel(choicesOf(items), selectedId, list);
    list->setModel(model);
    list->setItemDelegate(new ChoiceDelegate(list));
    column->addWidget(list);
    dialog->setContent(content);

    QObject::connect(search, &QLineEdit::textChanged, model, &ChoiceModel::filter);
    QObject::connect(list, &QListView::clicked, dialog,
                     [dialog](const QModelIndex& index) { ui::closePopup(dialog, index.data(Qt::UserRole)); });
    // Covers choosing a row with the keyboard; both paths close the dialog with the id of the row
    // as its result.
    QObject::connect(list, &QListView::activated, dialog,
                     [dialog](const QModelIndex& index) { ui::closePopup(dialog, index.data(Qt::UserRole)); });

    const ui::DialogOptions options{.barrierDismissible = true};
    const QVariant chosen = co_await ui::showDialog(context, dialog, options);
    // An invalid variant means nothing was picked. An empty id is still a valid variant and is
    // returned as a choice.
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toString();
}

} // namespace constants
