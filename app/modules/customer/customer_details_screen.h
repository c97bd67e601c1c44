#pragma once
// One customer for staff, in six tabs: "Details" (the record read-only), "Notes", "Accounting" (the
// account summary), "Tickets", "Services" and "Invoices". Every load starts at once when the screen is
// made and none is repeated by switching tabs; each reply rebuilds what it feeds. The record is never
// read again: the list hands it over.
//
// The child lists are page 1 of "<Model>ModelId<Parent>…P1" through CrudApi::getData; only status 200
// counts as read. A customer without "user_id" reads no tickets. Service titles come from
// "getCustomerService", read once. Tickets, Services and Invoices reload with F5 or their refresh button.

#include "core/json.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class CustomerLookups;
class QLabel;
class QScrollArea;
class QTabWidget;

class CustomerDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    enum Tab { DetailsTab, NotesTab, AccountingTab, TicketsTab, ServicesTab, InvoicesTab };

    explicit CustomerDetailsScreen(RecordMap customer, QWidget* parent = nullptr);
    ~CustomerDetailsScreen() override;

    const RecordMap& customer() const { return customer_; }

    // Fixed when the screen is made: the preference "link" + "api/" and the preference "token".
    QString baseUrl;
    QString token;

    const boost::json::array& countries() const;
    const boost::json::array& provinces() const;
    boost::json::array notes, services, invoices, tickets;
    int notesPage = 1, servicesPage = 1, invoicesPage = 1, ticketsPage = 1;
    bool isNotesLoading = true;
    bool notesError = false, servicesError = false, invoicesError = false, ticketsError = false;
    boost::json::object invoiceSummary;
    bool isSummaryLoading = true;
    bool summaryError = false; // the total-due summary could not be read: no amount is shown
    // Service id (text) -> {"name"}.
    boost::json::object serviceNames;

    QCoro::Task<> fetchNotes();
    QCoro::Task<> fetchServices();
    QCoro::Task<> fetchInvoices();
    QCoro::Task<> fetchData(); // the tickets
    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchProvinces(QString countryCode);
    QCoro::Task<> _fetchInvoiceTotalDue();
    QCoro::Task<> _viewInvoice(QString invoiceId);

    // The name of the country or province of the code; "Unknown" when the lookup has none.
    QString getCountryName(const QString& code) const;
    QString getProvName(const QString& code) const;

    static QString _buildBillingFrequency(const QString& code);
    static QIcon _buildBadgeIcon(int count, const QIcon& icon);
    // "$" and an invoice total in cents as dollars, at least one decimal: 12345 -> "$123.45", 0 -> "$0.0".
    static QString invoiceTotal(const boost::json::value* total);
    // The cache key of a child list: ("CustomerNote", id 57) -> "CustomerNoteModelIdCustomer_id57P1".
    QString childKey(int tab) const;

    QTabWidget* tabs() const { return tabs_; }
    // The page of a tab (its scrolling content).
    QWidget* tabPage(int tab) const;

    void _showError(const QString& text);

signals:
    // A load ended and the screen was rebuilt.
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Child { Notes, Services, Invoices, Tickets };
    QCoro::Task<> readChild(Child which);
    quint64 childReads_[4] = {}; // per child list: bumped by every read; an answer of an older one is dropped
    QCoro::Task<> fetchServiceNames();
    void rebuild(int tab);
    void updateBadges();
    void updateAddressNames();
    void openNoteForm();
    void openServiceForm(const boost::json::object* line);

    QWidget* buildDetails();
    QWidget* buildNotes();
    QWidget* buildAccounting();
    QWidget* buildTickets();
    QWidget* buildServices();
    QWidget* buildInvoices();
    QWidget* refreshRow(QWidget* heading, QWidget* end, std::function<void()> refresh);

    RecordMap customer_;
    CustomerLookups* lookups_;
    QTabWidget* tabs_;
    QList<QScrollArea*> pages_;
    QPointer<QLabel> countryValue_;
    QPointer<QLabel> provValue_;
};
