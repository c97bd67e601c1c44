#pragma once
// The labelled single-choice field of the forms, over lookup items ({"id", "name"}): a leading icon, the
// label, the drop-down and a clear button (a cross) that stands behind it whenever a value is set. The
// field keeps its value even when no item carries it; it then shows no choice. Without items it is
// disabled and reads "No options available". The validator sees the value shown, and its message stands
// under the field until the next check.

#include <boost/json/fwd.hpp>

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QToolButton;

class DropdownField final : public QWidget {
    Q_OBJECT
public:
    // Answers the message to show under the field, or none when the shown value is valid.
    using Validator = std::function<std::optional<QString>(const std::optional<QString>& shown)>;

    struct Options {
        QIcon icon;
        QString label;
        Validator validator;
        QString missingName; // the text of an item without a name
    };

    explicit DropdownField(Options options, QWidget* parent = nullptr);

    void setItems(const boost::json::array& items);
    int itemCount() const;
    void setValue(std::optional<QString> value);
    const std::optional<QString>& value() const { return value_; }
    // The value the drop-down shows: the value, when an item carries it.
    std::optional<QString> shownValue() const;

    // Runs the validator and shows its message; true when the field is valid.
    bool validate();
    QString errorText() const;

    QComboBox* comboBox() const { return box_; }
    QToolButton* clearButton() const { return clear_; }

signals:
    // The user picked another item than the one held, or cleared the field.
    void changed(const std::optional<QString>& value);

private:
    void showValue();

    Options options_;
    QComboBox* box_;
    QToolButton* clear_;
    QLabel* error_;
    bool hasItems_ = false;
    std::optional<QString> value_;
};
