#pragma once
// The staff customer list: the customers as a grid of cards, searched by one chosen field over the
// loaded pages, further pages appended at the end of the grid, a card's tap opening the customer's
// details, the bar's add button the new-customer form. Built on ModuleListScreen.

#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

class QLabel;

class CustomerViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Customer");

    explicit CustomerViewScreen(QWidget* parent = nullptr);

    // "" stays ""; otherwise the first character upper-cased ("acme ltd" -> "Acme ltd").
    static QString capitalizeFirstLetter(const QString& text);
    // What a card shows of a record.
    static QString titleOf(const boost::json::object& record);
    static QString nameOf(const boost::json::object& record);
    // "$" and the latest statement's closing balance in dollars ("$0.00" without a statement).
    static QString balanceOf(const boost::json::object& record);

    // Loads page 1 again (the refresh action).
    void fetchData() { refresh(); }
};

// One customer's card; the grid binds it to whichever record is in view.
class CustomerCard final : public QFrame {
    Q_OBJECT
public:
    explicit CustomerCard(QWidget* parent = nullptr);
    void bind(const boost::json::object& record, int position);

    QString title() const;
    // The value under a caption ("Account ID", "Name", "Billing start date", "Account Summary", "Email",
    // "Phone") as plain text.
    QString value(const QString& caption) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLink(const QString& link);

    QLabel* title_;
    QLabel* email_ = nullptr;
    QString emailLink_; // what a click on the e-mail address opens; empty: nothing
    QList<QPair<QString, QLabel*>> values_;
    QWidget* top_;
    QWidget* bottom_;
};
