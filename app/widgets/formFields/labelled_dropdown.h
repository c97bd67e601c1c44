#pragma once
// A labelled drop-down over lookup items ({"id", "name"}). It holds a value of its own: the drop-down
// shows that value only while one of the items carries exactly it, and no selection otherwise; a value
// not (yet) among the items is kept, so that it is saved unchanged unless the user picks another, and
// it shows as soon as items that carry it arrive.

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

class LabelledDropdown : public QWidget {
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

signals:
    // The user picked an item.
    void picked(const QString& value);

private:
    void showValue();

    QString label_;
    QLabel* caption_;
    QComboBox* box_;
    std::optional<QString> value_;
    bool filling_ = false;
};
