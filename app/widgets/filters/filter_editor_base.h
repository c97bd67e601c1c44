#pragma once
// What the ticket, lead, task and SMS filter editors share: the filter name, one multi-select box per
// criterion, the sort and search choices, and the save through Filter::createFilter. A save closes the
// editor only once the filter is stored ("Filter saved successfully!"); otherwise "Failed to save filter: "
// with the message shows and every choice stays. While the save is on its way nothing in the editor takes
// input, and Back is declined, the bar's too (its button is disabled meanwhile); an editor closed all the
// same (a sign-out ends the session: nothing is told then) tells the outcome on the screen below. A
// module's editor sets the texts and lists it needs
// and, where its body differs, builds its own.

#include "modules/filters/cubit/filter.h"
#include "shared/forms/input_lock.h"
#include "widgets/filters/multi_select_box.h"
#include "ui/navigator.h"

#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class FilterEditorBase : public QWidget, public ui::BackRequestHandler {
    Q_OBJECT
public:
    struct Criterion {
        QString attribute; // "status"
        QString title;     // "Status": the box shows "Select Status"; the dialog's title
        QList<LookupOption> options;
        QString iconPath; // the box's icon (an asset path); none: a check mark
    };
    struct Config {
        QString model; // the server model: "Chatgroup"
        QList<Criterion> criteria;
        QList<LookupOption> sortingTypes{{"asc", "Ascending"}, {"desc", "Descending"}};
        QList<LookupOption> sortingFields;
        QList<LookupOption> searchingFields; // none: no "Searching Field" choice
        bool searchText = true;              // the "Search" field
    };
    // The sorting and searching fields of the lists of tickets and of SMS chats.
    static QList<LookupOption> ticketSortingFields();
    static QList<LookupOption> ticketSearchingFields();

    explicit FilterEditorBase(Config config, QWidget* parent = nullptr);

    // The state the body is built from.
    QString filterName() const;
    QStringList selectedIds(int criterion) const;
    std::optional<QString> sortingType() const;
    std::optional<QString> sortingField() const;
    std::optional<QString> searchingField() const;
    QString searchText() const;
    bool saving() const { return saving_; }

    // Late lookups (statuses read from the server) fill a criterion's options.
    void setOptions(int criterion, QList<LookupOption> options);

    MultiSelectBox* criterionBox(int criterion) const { return boxes_.value(criterion); }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* searchEdit() const { return search_; }
    QComboBox* sortingTypeBox() const { return sortingType_; }
    QComboBox* sortingFieldBox() const { return sortingField_; }
    QComboBox* searchingFieldBox() const { return searchingField_; }
    QPushButton* saveButton() const { return save_; }

    // The saved filter as this editor writes it. By default: "name", "filter_model", "user_id" and
    // "filter" {"period": null, "search": [{"type": "like", "value", "attribute": the searching field,
    // "subject" when none}], "filters": [one criterion per box, {"value": ids, "attribute"}], "sorting":
    // [{"attribute": the sorting field, "created_at" when none, "direction": the sorting type, "asc"
    // when none}]}.
    virtual SavedFilter filterBody() const;

    // Checks the name and saves; the task completes when the save has ended.
    QCoro::Task<> save();

    Answer backRequested() override;

signals:
    void saved();

protected:
    const Config& config() const { return config_; }

    // Filters that keep their criteria and sort choice as criterion entries ({"value", "attribute"}):
    // the chosen ids, or a single choice as its text (an empty list when none is chosen), and the
    // "filter" object {"period": null, "search": null, "filters", "sorting": null} holding them.
    static boost::json::object idsEntry(const QStringList& ids, const char* attribute);
    static boost::json::object choiceEntry(const std::optional<QString>& choice, const char* attribute);
    static boost::json::object criteriaOnly(boost::json::array filters);

private:
    QComboBox* addChoice(const QString& label, const QList<LookupOption>& options);
    void setSaving(bool saving);

    Config config_;
    QLineEdit* name_ = nullptr;
    QList<MultiSelectBox*> boxes_;
    QComboBox* sortingType_ = nullptr;
    QComboBox* sortingField_ = nullptr;
    QComboBox* searchingField_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* saveSlot_ = nullptr;
    QAbstractButton* back_ = nullptr; // the bar's
    QPushButton* save_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool saving_ = false;
    // No choice changes while the save that reads them is on its way, nor once it is stored.
    forms::InputLock lock_{this};
};
