// The list cards of the leads, quotes, tasks, timesheets, fax, SMS, employees, teams, vendors and
// customer invoices take their look from the application style sheet: binding a card (again, to another
// record at another position) sets no style sheet on it or on anything inside it, and the card carries
// its named look. A status badge shows its status's colour through that sheet.
#include "test_main.h"

#include "modules/customer_invoices/customer_invoice_view_screen.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/fax/fax_view_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/leads/quote_view_screen.h"
#include "modules/sms_chat/SmsChat_view_screen.h"
#include "modules/task/task_view_screen.h"
#include "modules/timesheet/timesheet_view_screen.h"
#include "modules/vendor/vendor_view_screen.h"
#include "shared/network/styles/accent_colors.h"
#include "shared/network/styles/colors.h"
#include "ui/root.h"

#include "screenshot.h"
#include "world.h"

#include <boost/json/parse.hpp>

#include <QHash>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace cardlooks {

boost::json::object record(const char* text)
{
    return boost::json::parse(text).as_object();
}

// The sheets set on the card and everything inside it, by widget.
QHash<const QWidget*, QString> sheetsUnder(QWidget* card)
{
    QHash<const QWidget*, QString> sheets{{card, card->styleSheet()}};
    for (const QWidget* child : card->findChildren<QWidget*>())
        sheets.insert(child, child->styleSheet());
    return sheets;
}

// The colour in the middle of the badge's start cap, clear of its text.
QColor capColour(QLabel* badge)
{
    const QImage picture = badge->grab().toImage();
    return picture.pixelColor(int(4 * picture.devicePixelRatio()), picture.height() / 2);
}

} // namespace cardlooks

class TestCardLooks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::World> world_;
    std::unique_ptr<ui::Root> root_;
    // The screens whose state the cards read while they bind.
    QPointer<FaxViewScreen> fax_;
    QPointer<LeadsViewScreen> leads_;
    QPointer<EmployeesViewScreen> employees_;
    QPointer<TeamsViewScreen> teams_;
    // One card of each kind with a status badge, rebound through every status as a pooled card is while
    // the list scrolls.
    QPointer<SmsCard> sms_;
    QPointer<TimesheetCard> timesheet_;

private slots:
    void initTestCase()
    {
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        root_ = testsupport::makeRoot(); // applies the application style sheet
        fax_ = new FaxViewScreen;
        leads_ = new LeadsViewScreen;
        employees_ = new EmployeesViewScreen;
        teams_ = new TeamsViewScreen;
        sms_ = new SmsCard(root_.get());
        timesheet_ = new TimesheetCard(root_.get());
        for (QWidget* card : std::initializer_list<QWidget*>{sms_, timesheet_}) {
            card->resize(340, 200);
            card->show();
        }
    }

    void cleanupTestCase()
    {
        for (QWidget* screen : std::initializer_list<QWidget*>{fax_, leads_, employees_, teams_})
            delete screen;
        root_.reset();
        world_.reset();
    }

private:
    // A card of the kind named by its role, bound to a record at a position.
    QWidget* makeCard(const QString& role)
    {
        if (role == QLatin1String("lead-card"))
            return new LeadCard(leads_);
        if (role == QLatin1String("quote-card"))
            return new QuoteCard(nullptr);
        if (role == QLatin1String("task-card"))
            return new TaskCard;
        if (role == QLatin1String("timesheet-card"))
            return new TimesheetCard;
        if (role == QLatin1String("fax-card"))
            return new FaxCard(fax_);
        if (role == QLatin1String("sms-card"))
            return new SmsCard;
        if (role == QLatin1String("employee-card"))
            return new EmployeeCard(employees_);
        if (role == QLatin1String("team-card"))
            return new TeamCard(teams_);
        if (role == QLatin1String("vendor-card"))
            return new VendorCard;
        return new CustomerInvoiceCard(nullptr, nullptr);
    }
    static void bindCard(QWidget* card, const boost::json::object& record, int position)
    {
        if (auto* lead = qobject_cast<LeadCard*>(card))
            lead->bind(record, position);
        else if (auto* quote = qobject_cast<QuoteCard*>(card))
            quote->bind(record, position);
        else if (auto* task = qobject_cast<TaskCard*>(card))
            task->bind(record, position);
        else if (auto* timesheet = qobject_cast<TimesheetCard*>(card))
            timesheet->bind(record);
        else if (auto* fax = qobject_cast<FaxCard*>(card))
            fax->bind(record);
        else if (auto* sms = qobject_cast<SmsCard*>(card))
            sms->bind(record);
        else if (auto* employee = qobject_cast<EmployeeCard*>(card))
            employee->bind(record, position);
        else if (auto* team = qobject_cast<TeamCard*>(card))
            team->bind(record, position);
        else if (auto* vendor = qobject_cast<VendorCard*>(card))
            vendor->bind(record, position);
        else
            static_cast<CustomerInvoiceCard*>(card)->bind(record);
    }

private slots:
    void bindingSetsNoSheet_data()
    {
        QTest::addColumn<QString>("role");
        for (const char* role : {"lead-card", "quote-card", "task-card", "timesheet-card", "fax-card", "sms-card", "employee-card",
                                 "team-card", "vendor-card", "invoice-card"})
            QTest::newRow(role) << QString::fromLatin1(role);
    }
    void bindingSetsNoSheet()
    {
        using namespace cardlooks;
        QFETCH(QString, role);
        // Two records that differ in every state a card shows: position, status, kind, messages, members.
        const boost::json::object first = record(R"({"id": "1", "name": "Ada Lane", "title": "Fit the pump", "status": 10,
            "state": "open", "priority": "high", "task_type": "project", "email": "ada@demo.example", "phone": "+1 416 555 0101",
            "remote": "+1 416 555 0190", "messages": [{"direction": 1, "sending_status": 20, "created_at": "2026-12-02T10:00:00Z"}],
            "members": [{"name": "Dan"}], "unread_count": 2, "invoice_id": "77", "s_date": "2026-12-01", "e_date": "2026-12-07"})");
        const boost::json::object second = record(R"({"id": "2", "name": "Omar Said", "title": "Paint", "status": "confirmed",
            "state": "draft", "task_type": "task", "messages": [{"direction": 2}, {"direction": 1, "sending_status": 100}],
            "members": [{"name": "Eve"}, {"name": "Sam"}], "unread_count": 0, "quote_template_id": 4})");

        std::unique_ptr<QWidget> card(makeCard(role));
        card->resize(340, 260);
        card->show();
        testsupport::settle();
        const QHash<const QWidget*, QString> built = sheetsUnder(card.get());
        bindCard(card.get(), first, 0);
        testsupport::settle();
        bindCard(card.get(), second, 1);
        testsupport::settle();

        QCOMPARE(card->property("role").toString(), role);
        QVERIFY2(card->styleSheet().isEmpty(), qPrintable(card->styleSheet()));
        // Whatever the card or its parts were built with stays; nothing bound gets a sheet of its own.
        const QHash<const QWidget*, QString> bound = sheetsUnder(card.get());
        for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
            if (it.value().isEmpty())
                continue;
            QVERIFY2(built.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1 \"%2\" got the sheet: %3")
                                    .arg(QString::fromLatin1(it.key()->metaObject()->className()), it.key()->objectName(), it.value())));
        }
    }

    void statusBadges_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        namespace m = ColorManager::material;
        const auto row = [](const char* name, const char* card, const char* status, const QColor& colour) {
            QTest::newRow(name) << QString::fromLatin1(card) << QString::fromLatin1(status) << colour;
        };
        row("sms new", "sms", "0", m::green);
        row("sms active", "sms", "10", m::blue);
        row("sms finished", "sms", "20", m::red);
        row("sms spam", "sms", "30", m::grey);
        row("sms unknown", "sms", "99", m::green);
        row("timesheet new", "timesheet", "new", m::blueAccent);
        row("timesheet in edit", "timesheet", "in_edit", m::orangeAccent);
        row("timesheet confirmed", "timesheet", "confirmed", m::green);
        row("timesheet canceled", "timesheet", "canceled", m::redAccent);
        row("timesheet unknown", "timesheet", "archived", m::grey);
    }
    void statusBadges()
    {
        QFETCH(QString, card);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QLabel* badge = nullptr;
        if (card == QLatin1String("sms")) {
            sms_->bind(boost::json::object{{"status", status.toInt()}});
            badge = sms_->statusChip();
        } else {
            timesheet_->bind(boost::json::object{{"name", "Week 49"}, {"status", status.toStdString()}});
            badge = timesheet_->findChild<QLabel*>(QStringLiteral("status"));
        }
        QVERIFY(badge);
        testsupport::settle();
        QCOMPARE(cardlooks::capColour(badge).name(), colour.name());
    }
};

QUENRIDGE_TEST_MAIN(TestCardLooks)
#include "tst_card_looks.moc"
