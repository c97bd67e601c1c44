#pragma once
// A labelled drop-down over lookup items ({"id", "name"}). It holds a value of its own: the drop-down
// shows that value only while one of the items carries exactly it, and no selection otherwise; a value
// not (yet) among the items is kept, so that it is saved unchanged unless the user picks another, and
// it shows as soon as items that carry it arrive.
//
// The lookup forms' field (setLookupField) adds a close button while a value is set, reads "No options
// available" (disabled, one grey entry) while it has no items, and a check run by validate(): it fails
// with the message when no value is set or when there are no items to choose from.

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QToolButton;

class LabelledDropdown final : public QWidget {
    Q_OBJECT
public:
    explicit LabelledDropdown(QString label, QWidget* parent = nullptr);

    void setItems(const boost::json::array& items);
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return value_; }
    // The value the drop-down shows; none when it shows no selection.
    std::optional<QString> shownValue() const;
    const QString& label() const { return label_; }
    QComboBox* comboBox() const { return box_; }

    // Makes this the lookup forms' field (above); `required` is the message of a failed check.
    void setLookupField(QString required);
    QToolButton* clearButton() const { return clear_; }
    bool hasItems() const { return hasItems_; }
    // Runs the check and shows its message under the field; true when it passes (always true for a
    // field that is not a lookup form's).
    bool validate();
    QString errorText() const;

signals:
    // The user picked an item other than the one held.
    void picked(const QString& value);
    // The user pressed the close button.
    void cleared();

private:
    void showValue();
    void showEmpty();

    QString label_;
    QLabel* caption_;
    QComboBox* box_;
    std::optional<QString> value_;
    bool filling_ = false;
    bool hasItems_ = false;
    QString required_;
    QToolButton* clear_ = nullptr;
    QLabel* error_ = nullptr;
};
