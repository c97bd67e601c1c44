#pragma once
// The fax conversations list and the fax viewer.
//
// FaxViewScreen shows the organisation's fax conversations (server model "FaxGroup", page 1 only) as a
// grid of cards, narrowed by the status chips or searched by the remote number, with each card's status
// and owner changed in place. A user whose organisation has no fax service sees FaxDisabledScreen.
// PdfViewerFaxScreen hands the address of a fax document to the system's browser or PDF reader.

#include "core/json.h"
#include "modules/fax/fax_disabled_screen.h"

#include <boost/json/array.hpp>

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ModuleListScreen;
class QComboBox;
class QLabel;
class QStackedLayout;
class QToolButton;
class SearchFieldWithFilter;

namespace faxsms {
class FaxStatusProxy;
class FaxStatusChips;
} // namespace faxsms

class FaxViewScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("FaxGroup");

    explicit FaxViewScreen(QWidget* parent = nullptr);
    ~FaxViewScreen() override;

    // The card title: the first word of the client's name, " : " and the remote number; the remote
    // number alone without a client.
    static QString titleOf(const RecordMap& faxGroup);

    bool isFaxEnabled = true;
    int statusFilter = 10;
    boost::json::array employeeOptions;
    boost::json::array faxStateOptions;

    // The start sequence: the service switch, the two option lists, then the list read.
    QCoro::Task<> initialFetch();
    QCoro::Task<> fetchData();
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> getFaxState();

    // A chip tap: shows the conversations of that status (0: all).
    void setStatusFilter(int status);
    // A choice in a card's "Status" ("status") or "Owner" ("assigned_to") box: shown at once, then
    // saved, the cached page reloaded and the list read again. An empty choice does nothing.
    void chooseValue(const QString& groupId, const QString& key, const QString& value);

    ModuleListScreen* list() const { return list_; }
    SearchFieldWithFilter* searchField() const { return search_; }
    // The row of the search slot and the status chips ("statusChip" buttons, in the table's order).
    QWidget* chips() const;
    // The disabled page, once shown; nullptr before.
    ServiceDisabledScreen* disabledPage() const { return disabled_; }
    // The records in the grid, in order.
    boost::json::array shownGroups() const;

private:
    void rebuild();
    QCoro::Task<> saveChoice(QString groupId, QString key, QString value);
    QCoro::Task<> openDetails(RecordMap faxGroup);
    void openScreen(QWidget* screen);

    QStackedLayout* pages_;
    ModuleListScreen* list_;
    faxsms::FaxStatusProxy* statusProxy_;
    faxsms::FaxStatusChips* chips_;
    SearchFieldWithFilter* search_;
    QPointer<ServiceDisabledScreen> disabled_;
};

// One conversation's card; the grid binds it to whichever record is in view.
class FaxCard final : public QFrame {
    Q_OBJECT
public:
    explicit FaxCard(FaxViewScreen* screen, QWidget* parent = nullptr);
    void bind(const RecordMap& faxGroup);

    QLabel* titleLabel() const { return title_; }
    QComboBox* statusBox() const { return status_; }
    QComboBox* ownerBox() const { return owner_; }
    QLabel* totalLabel() const { return total_; }
    QToolButton* eyeButton() const { return eye_; }
    QToolButton* addButton() const { return add_; }
    // The message tiles shown (at most two).
    QList<QWidget*> tiles() const;

private:
    void fillBox(QComboBox* box, const boost::json::array& options, const QString& current);

    FaxViewScreen* screen_;
    RecordMap group_;
    QLabel* title_;
    QToolButton* eye_;
    QComboBox* status_;
    QComboBox* owner_;
    QLabel* total_;
    QToolButton* add_;
    QWidget* tiles_[2];
};

class PdfViewerFaxScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PdfViewerFaxScreen(QString documentUrl, QWidget* parent = nullptr);

    const QString& documentUrl() const { return documentUrl_; }

    // Opens the address with the system's default application; only web addresses (http, https) are
    // handed on. Anything else, or an address nothing opened, shows "Could not open the link.".
    QCoro::Task<> _downloadToDownloads();

private:
    QString documentUrl_;
};
