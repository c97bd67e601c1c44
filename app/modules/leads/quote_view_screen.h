#pragma once
// The quotes: the first page of the "Quote" model as a table on wide windows (over 1000) and as cards
// otherwise, searched by name, phone, e-mail or quote number; a row or card opens the quote's details,
// the bar and the empty view the new-quote form; a card's View fetches and shows the quote's PDF.
// The details show one quote read-only with its service lines and the same PDF.

#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QFrame>
#include <QMap>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
namespace entity {
class ElidedLabel;
}

class QuoteViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Quote");

    explicit QuoteViewScreen(QWidget* parent = nullptr);

    // The table's cells: Name, Email, Phone, State, Quote #, Total Cost.
    static TableRow tableRow(const boost::json::object& quote);
    // "$" and the total cost, "$N/A" without one.
    static QString totalText(const boost::json::object& quote);

    // Fetches the quote's PDF and opens it in the PDF viewer.
    QCoro::Task<> _viewQuote(QString id);

private:
    void _showError(const QString& message);
};

// One quote's card; the grid binds it to whichever record is in view.
class QuoteCard final : public QFrame {
    Q_OBJECT
public:
    QuoteCard(QuoteViewScreen* screen, QWidget* parent = nullptr);
    void bind(const boost::json::object& quote, int position);

    // The texts shown, by part: "name", "party", "email", "phone", "state", "number", "dates", "total".
    QString text(const QString& part) const;
    QPushButton* viewButton() const { return view_; }
    // The text shown in place of View, when the quote has no template.
    QLabel* noTemplate() const { return noTemplate_; }

private:
    QMap<QString, entity::ElidedLabel*> texts_;
    QPushButton* view_;
    QLabel* noTemplate_;
    QString quoteId_;
};

class QuoteDetailScreen final : public QWidget {
    Q_OBJECT
public:
    explicit QuoteDetailScreen(boost::json::object quote, QWidget* parent = nullptr);

    const boost::json::object& quote() const { return quote_; }
    QCoro::Task<> _viewQuote(QString id);
    // The quote as its edit form stored it: new details take this screen's place.
    void showStored(const boost::json::object& stored);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildDetailContainer(const QString& text, int maxWidth, const QString& name);
    QWidget* _buildServiceList(const boost::json::array& lines);

    boost::json::object quote_;
};
