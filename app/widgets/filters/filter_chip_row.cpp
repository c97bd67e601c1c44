/*
 * Shows the filters of a SavedFilterChips object as a row of buttons. The row keeps no list of its
 * own: the constructor and each `changed` signal run rebuild(), which discards the old buttons and
 * makes new ones from filters() and activeId(). A click starts a coroutine on the chips object,
 * which may end in applied() if the row still exists by then. chip() and deleteButton() find the
 * buttons by the object names that rebuild() gives them.
 */
#include "widgets/filters/filter_chip_row.h"

#include "Api/api_request.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/filter_chips.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

FilterChipRow::FilterChipRow(SavedFilterChips* chips, QWidget* parent)
    : QWidget(parent)
    , chips_(chips)
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 4, 8, 4);
    row_->setSpacing(6);
    connect(chips_, &SavedFilterChips::changed, this, &FilterChipRow::rebuild);
    rebuild();
}

QPushButton* FilterChipRow::chip(const QString& filterId) const
{
    return findChild<QPushButton*>(QStringLiteral("chip_") + filterId);
}

QPushButton* FilterChipRow::deleteButton(const QString& filterId) const
{
    return findChild<QPushButton*>(QStringLiteral("chipDelete_") + filterId);
}

void FilterChipRow::rebuild()
{
    // A chip may be rebuilt from inside its own click: the old ones go on a later turn.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Until its deletion runs, the old button is still a child of the row; without its
            // name, findChild cannot return it in place of its successor.
            widget->setObjectName({});
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto addChip = [this](const QString& id, const QString& name) {
        auto* button = new QPushButton(name, this);
        button->setObjectName(QStringLiteral("chip_") + id);
        button->setCursor(Qt::PointingHandCursor);
        ui::setRole(button, "filter-chip");
        ui::setState(button, "active", chips_->activeId() == id);
        row_->addWidget(button);
        return button;
    };
    connect(addChip(QString::fromLatin1(SavedFilterChips::allId), QStringLiteral("All")), &QPushButton::clicked, this, [this] {
        // The row and the id are passed as parameters because a coroutine copies those into its
        // frame; captures would vanish with this temporary lambda at the first suspension.
        [](QPointer<FilterChipRow> self) -> QCoro::Task<> {
            co_await self->chips_->resetAll();
            if (self)
                emit self->applied();
        }(this);
    });
    for (const auto& filter : chips_->filters()) {
        const auto* object = filter.if_object();
        if (!object)
            continue;
        const QString id = object->contains("id") ? json::textOf(object->at("id")) : QString();
        const QString name = object->contains("name") ? json::textOf(object->at("name")) : id;
        connect(addChip(id, name), &QPushButton::clicked, this, [this, id] {
            [](QPointer<FilterChipRow> self, QString id) -> QCoro::Task<> {
                co_await self->chips_->apply(api::storedToken(), id);
                if (self)
                    emit self->applied();
            }(this, id);
        });
        auto* remove = new QPushButton(QStringLiteral("×"), this);
        remove->setObjectName(QStringLiteral("chipDelete_") + id);
        remove->setAccessibleName(QStringLiteral("Delete ") + name);
        remove->setFlat(true);
        remove->setFixedWidth(22);
        connect(remove, &QPushButton::clicked, this, [this, id] {
            [](QPointer<FilterChipRow> self, QString id) -> QCoro::Task<> {
                // Read before the removal, which can change the active id. Deleting an inactive
                // filter leaves the list as it is, so applied() is not emitted for it.
                const bool wasActive = self->chips_->activeId() == id;
                const WriteOutcome outcome = co_await self->chips_->remove(api::storedToken(), id);
                if (self && outcome.stored() && wasActive)
                    emit self->applied();
            }(this, id);
        });
        row_->addWidget(remove);
    }
    row_->addStretch();
}
