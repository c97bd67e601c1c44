#pragma once
// The empty view of a list: the module's icon, "You have no … yet." and, when the list may grow from
// here, an invitation and a button that opens the create form.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class MessageNoDataScreen final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString imagePath;                          // asset path of the module's icon
        QString entityName;                         // plural ("Customers", "Tickets", "Invoices" …)
        std::function<QWidget*()> addScreenBuilder; // the create form, made when the button is tapped
        bool showAddButton = false;
    };

    explicit MessageNoDataScreen(Options options, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return message_; }
    // nullptr when showAddButton is false.
    QPushButton* addButton() const { return addButton_; }

private:
    Options options_;
    QLabel* message_;
    QPushButton* addButton_ = nullptr;
};
