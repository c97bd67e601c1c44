// Details screens and forms of several modules in English and Arabic: every text sits at the leading
// edge of its box (the right edge in Arabic, whatever script the text is in); times carry the
// interface's day-time marker and read in order; and a notice belongs to the screen and the user that
// raised it.
#include "test_main.h"
#include "Api/write_outcome.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/session.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/services/service_view_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/entity_parts.h"
#include "modules/employees/staff_module.h"
#include "modules/services/service_form_screen.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/tasks_module.h"
#include "modules/ticket/ticket_create_screen.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/tickets_module.h"
#include "modules/timeoff/availability_request_dialog.h"
#include "modules/timeoff/new_availability_request_screen.h"
#include "modules/timesheet/timesheet_view_screen.h"
#include "modules/vendor/vendor_view_screen.h"
#include "ui/locale_text.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/root.h"
#include "ui/toast.h"
#include "widgets/filters/multi_select_box.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const char* const employee = R"({"id":7,"name":"Lena Ortiz","email":"lena@demo.example","phone":"+14165550107","active":"1",
 "start_date":"2024-01-15","Works_no_more":0,"days_off":["Sat","Sun"],"remote_access":1,"email_two_factor_enabled":0,
 "manager":"2","roles":["1","9"],"language":"en","personal_phone":"+1 416 555 0199","address":"12 King St",
 "postal":"M5V 1A1","personal_email":"lena@home.example","city":"Toronto","username":"lena"})";

// The edge a label draws its text at: true for the right edge.
bool drawsAtRight(const QLabel* label)
{
    const Qt::Alignment alignment = label->alignment();
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignAbsolute)
        return horizontal & Qt::AlignRight;
    // A plain QLabel places its text by the text's own direction.
    const Qt::LayoutDirection direction = label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    return QStyle::visualAlignment(direction, horizontal) & Qt::AlignRight;
}

// The shown labels under `scope` with a text that does not start at the window's leading edge.
QStringList offLeadingEdge(const QWidget* scope, Qt::LayoutDirection direction)
{
    QStringList off;
    for (const QLabel* label : scope->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(scope->window()) || label->text().trimmed().isEmpty() || !label->pixmap().isNull())
            continue;
        const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
        if (horizontal & (Qt::AlignHCenter | Qt::AlignJustify))
            continue;
        if (drawsAtRight(label) != (direction == Qt::RightToLeft))
            off << label->text();
    }
    // The paragraphs of text views: placed by their document's alignment, else by their own direction.
    const auto checkDocument = [&](const QWidget* editor, const QTextDocument* document) {
        if (!editor->isVisibleTo(scope->window()) || document->isEmpty())
            return;
        const Qt::Alignment alignment = document->defaultTextOption().alignment();
        const bool right = (alignment & Qt::AlignAbsolute)
            ? bool(alignment & Qt::AlignRight)
            : bool(QStyle::visualAlignment(document->toPlainText().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                           alignment & Qt::AlignHorizontal_Mask) &
                   Qt::AlignRight);
        if (right != (direction == Qt::RightToLeft))
            off << document->toPlainText().left(40);
    };
    for (const QLineEdit* edit : scope->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(scope->window()) || edit->text().isEmpty())
            continue;
        const Qt::Alignment alignment = edit->alignment();
        const Qt::LayoutDirection own = edit->layoutDirection(); // a number field may read left to right on purpose
        const bool right = (alignment & Qt::AlignAbsolute)
            ? bool(alignment & Qt::AlignRight)
            : bool(QStyle::visualAlignment(edit->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                           alignment & Qt::AlignHorizontal_Mask) &
                   Qt::AlignRight);
        if (!(alignment & Qt::AlignHCenter) && right != (own == Qt::RightToLeft))
            off << edit->text();
    }
    for (const QTextEdit* edit : scope->findChildren<QTextEdit*>())
        checkDocument(edit, edit->document());
    for (const QPlainTextEdit* edit : scope->findChildren<QPlainTextEdit*>())
        checkDocument(edit, edit->document());
    return off;
}

// Where the texts of the first vendor card stand, and what is out of the reading order of the
// direction the grid has: cards of the first row, e-mail before phone.
struct VendorTexts {
    struct Placed {
        QRect box;
        int edge = 0; // the box edge the text is drawn at: -1 left, 1 right, 0 centred
    };
    bool arabic = false;
    int cardWidth = 0;
    QHash<QString, Placed> texts;
    QStringList problems;
};

VendorTexts vendorTexts(const CardGridView* grid)
{
    VendorTexts found;
    found.arabic = grid->layoutDirection() == Qt::RightToLeft;
    const QWidget* first = grid->cardAt(0);
    const QWidget* second = grid->cardAt(1);
    if (first->y() != second->y() || (found.arabic ? first->x() < second->x() : first->x() > second->x()))
        found.problems << QStringLiteral("cards at %1 and %2").arg(first->x()).arg(second->x());
    found.cardWidth = first->width();
    for (const entity::ElidedLabel* text : first->findChildren<entity::ElidedLabel*>()) {
        const Qt::Alignment alignment = text->label()->alignment(); // placed absolutely by the card text
        const int edge = (alignment & Qt::AlignHCenter) ? 0 : (alignment & Qt::AlignRight) ? 1 : -1;
        found.texts.insert(text->objectName(), {QRect(text->mapTo(first, QPoint()), text->size()), edge});
    }
    const int email = found.texts.value(QStringLiteral("email")).box.x();
    const int phone = found.texts.value(QStringLiteral("phone")).box.x();
    if (found.arabic ? email < phone : email > phone)
        found.problems << QStringLiteral("e-mail at %1, phone at %2").arg(email).arg(phone);
    return found;
}

testsupport::ShownScreen<> show(QWidget* screen, const QString& locale)
{
    return testsupport::showScreen(screen,
                                   {.size = QSize(900, 1000), .locale = locale, .place = testsupport::ShowOptions::Pushed, .settle = 300});
}

} // namespace

class TestMirroredScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        staff::registerModule();
        tasks::registerModule();
        tickets::registerModule();
    }

    void textsStartAtTheLeadingEdge_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        for (const char* screen : {"employee", "timesheet", "task", "service", "timeoff"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", screen, locale) << screen << locale;
    }
    void textsStartAtTheLeadingEdge()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        QWidget* widget = nullptr;
        if (screen == QLatin1String("employee"))
            widget = new EmployeeDetailsScreen(json::parse(std::string_view(employee))->as_object());
        else if (screen == QLatin1String("timesheet"))
            widget = new TimesheetDetailsScreen(*world.server().store().find("ActualTimeSheet", "1"));
        else if (screen == QLatin1String("task"))
            widget = new TaskDetailsScreen(*world.server().store().find("Task", "2"));
        else if (screen == QLatin1String("service"))
            widget = new ServiceEditScreen(*world.server().store().find("Service", "1"));
        else
            widget = new NewAvailabilityRequestScreen;
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto shown = show(widget, locale);
        QVERIFY(shown.screen);
        if (auto* requests = qobject_cast<NewAvailabilityRequestScreen*>(widget)) {
            // The request dialog, its start date filled in.
            QTRY_VERIFY(!requests->dayList().empty());
            detach(requests->_openAvailabilityDialog(QDate(2026, 12, 15)));
            QTRY_VERIFY(shown.root->navigator()->topPopup());
            auto* dialog = shown.root->navigator()->topPopup()->findChild<AvailabilityRequestDialog*>();
            QVERIFY(dialog);
            QTRY_VERIFY(!dialog->isLoadingEmployees());
            testsupport::settle(300);
            shown.screen = dialog;
        }
        if (screen == QLatin1String("employee")) {
            // The looked-up names are read out as the window shows them.
            auto* manager = shown.screen->findChild<QLabel*>(QStringLiteral("Manager"));
            QTRY_COMPARE(manager->text(), QStringLiteral("Daniel Brooks"));
            for (const char* name : {"Manager", "Supervisor", "Roles"}) {
                const QLabel* value = shown.screen->findChild<QLabel*>(QString::fromLatin1(name));
                QCOMPARE(value->accessibleName(), value->text());
            }
        }
        const Qt::LayoutDirection direction = locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(shown.screen->layoutDirection(), direction);
        const QStringList off = offLeadingEdge(shown.screen, direction);
        shown.grab(QStringLiteral("mirrored_%1_%2").arg(screen, locale));
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral(" | "))));
        // A label given its place after the switch follows a later switch of the direction too.
        auto* label = shown.screen->findChild<QLabel*>();
        QVERIFY(label);
        shown.root->setLocale(direction == Qt::RightToLeft ? QStringLiteral("en") : QStringLiteral("ar"));
        testsupport::settle();
        const Qt::LayoutDirection flipped = direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        const QStringList offAfter = offLeadingEdge(shown.screen, flipped);
        QVERIFY2(offAfter.isEmpty(), qPrintable(offAfter.join(QStringLiteral(" | "))));
    }

    // The staff ticket details and the ticket forms: every label and value at the leading edge, and the
    // two columns mirrored (the media at the leading side, the values or the choices beside it).
    void ticketScreensMirror_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        for (const char* screen : {"details", "create", "edit"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("ticket-%s-%s", screen, locale) << screen << locale;
    }
    void ticketScreensMirror()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        const boost::json::object ticket = *world.server().store().find("Ticket", "1");
        // Made in the interface's language and direction, as the app makes it.
        auto shown = testsupport::showScreen(
            [&]() -> QWidget* {
                if (screen == QLatin1String("details"))
                    return new TicketDetailsScreen(ticket);
                if (screen == QLatin1String("create"))
                    return new TicketCreateScreen;
                return new TicketEditScreen(ticket);
            },
            {.size = QSize(900, 1000), .locale = locale, .place = testsupport::ShowOptions::Pushed, .settle = 300});
        QWidget* widget = shown.screen;
        QVERIFY(widget);
        // The looked-up values and choices are in.
        if (auto* details = qobject_cast<TicketDetailsScreen*>(widget))
            QTRY_VERIFY(details->shown(QStringLiteral("Priority")) != QStringLiteral("N/A"));
        if (auto* form = qobject_cast<TicketCreateScreen*>(widget))
            QTRY_VERIFY(form->choice(QStringLiteral("Status"))->count() > 0);
        if (auto* form = qobject_cast<TicketEditScreen*>(widget))
            QTRY_VERIFY(!form->choice(QStringLiteral("Status"))->isPending());
        testsupport::settle(200);
        shown.grab(QStringLiteral("mirrored_ticket_%1_%2").arg(screen, locale));

        const Qt::LayoutDirection direction = locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(shown.screen->layoutDirection(), direction);
        // The length counter under Subject keeps to the trailing edge, as a field's counter does.
        QLabel* counter = shown.screen->findChild<QLabel*>(QStringLiteral("subjectCounter"));
        if (counter) {
            QCOMPARE(drawsAtRight(counter), direction == Qt::LeftToRight);
            counter->hide();
        }
        const QStringList off = offLeadingEdge(shown.screen, direction);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral(" | "))));
        // The media column leads; the status sits beside it, towards the trailing edge.
        const auto centreOf = [&shown](const QString& text) {
            const QWidget* label = testsupport::findByText(shown.screen, text);
            return label ? label->mapTo(shown.screen.data(), label->rect().center()).x() : -1;
        };
        const int media = centreOf(QStringLiteral("Media Support"));
        const int status = centreOf(QStringLiteral("Status"));
        QVERIFY(media >= 0 && status >= 0);
        QVERIFY2(direction == Qt::RightToLeft ? media > status : media < status,
                 qPrintable(QStringLiteral("Media Support at %1, Status at %2").arg(media).arg(status)));
    }

    // The roles box of the employee form mirrors: its text at the leading edge, its icon at the trailing
    // end (right in English, left in Arabic), also after its options come.
    void multiSelectIconTrails_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void multiSelectIconTrails()
    {
        QFETCH(QString, locale);
        auto shown = show(new EmployeeFormScreen(QStringLiteral("New Employee"), std::nullopt), locale);
        QVERIFY(shown.screen);
        auto* roles = static_cast<EmployeeFormScreen*>(shown.screen.data())->rolesBox();
        roles->setOptions({{QStringLiteral("1"), QStringLiteral("Technician")}});
        testsupport::settle();
        QLabel* icon = nullptr;
        QLabel* text = nullptr;
        for (QLabel* label : roles->findChildren<QLabel*>())
            (label->pixmap().isNull() ? text : icon) = label;
        QVERIFY(icon && text && icon->isVisible());
        const QRect box = roles->rect();
        const QRect at(icon->mapTo(roles, QPoint()), icon->size());
        testsupport::capture(roles, QStringLiteral("mirrored_roles_%1").arg(locale));
        const Qt::LayoutDirection direction = locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(offLeadingEdge(roles, direction), QStringList());
        if (locale == QLatin1String("ar"))
            QVERIFY2(at.left() - box.left() < 40 && at.right() < text->geometry().left(),
                     qPrintable(QStringLiteral("icon at %1").arg(at.left())));
        else
            QVERIFY2(box.right() - at.right() < 40 && at.left() > text->geometry().right(),
                     qPrintable(QStringLiteral("icon at %1").arg(at.left())));
    }

    // The cards of the lists show their values whole when the card has room for them.
    void cardValuesAreWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        for (const char* screen : {"services", "employees"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", screen, locale) << screen << locale;
    }
    void cardValuesAreWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        QWidget* widget = screen == QLatin1String("services") ? static_cast<QWidget*>(new ServiceViewScreen) : new EmployeesViewScreen;
        auto shown = show(widget, locale);
        QTRY_VERIFY(!shown.screen->findChildren<entity::ElidedLabel*>().isEmpty());
        testsupport::settle(300);
        shown.grab(QStringLiteral("mirrored_%1_%2").arg(screen, locale));
        QStringList cut;
        for (const entity::ElidedLabel* value : shown.screen->findChildren<entity::ElidedLabel*>()) {
            if (!value->isVisibleTo(shown.root.get()) || value->label()->text() == value->fullText())
                continue;
            if (value->width() < value->maximumWidth()) // cut although its box could have grown
                cut << value->fullText() + QStringLiteral(" as ") + value->label()->text();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    // The vendor cards mirror in Arabic, shown so or switched to: the first card at the right, the next
    // ones to its left; in a card the e-mail at the leading edge, the phone and the date at the trailing
    // one, each text in the mirrored box of its English place and drawn at the mirrored edge of it.
    // Pictures in both languages.
    void vendorCardsMirror_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("switchedTo");
        QTest::newRow("en") << "en"
                            << "ar";
        QTest::newRow("ar") << "ar"
                            << "en";
    }
    void vendorCardsMirror()
    {
        QFETCH(QString, locale);
        QFETCH(QString, switchedTo);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = show(new VendorViewScreen, locale);
        auto* grid = static_cast<VendorViewScreen*>(shown.screen.data())->grid();
        QTRY_VERIFY(grid->cardAt(2) && grid->cardAt(2)->isVisible());
        testsupport::settle(300);
        shown.grab(QStringLiteral("mirrored_vendors_%1").arg(locale));
        const VendorTexts before = vendorTexts(grid);
        QVERIFY2(before.problems.isEmpty(), qPrintable(before.problems.join(QStringLiteral(" | "))));
        shown.root->setLocale(switchedTo);
        testsupport::settle(300);
        const VendorTexts after = vendorTexts(grid);
        QVERIFY2(after.problems.isEmpty(), qPrintable(after.problems.join(QStringLiteral(" | "))));
        QCOMPARE(after.arabic, !before.arabic);
        QCOMPARE(before.texts.size(), 4);
        QStringList off;
        for (auto text = before.texts.cbegin(); text != before.texts.cend(); ++text) {
            const VendorTexts::Placed was = text.value();
            const VendorTexts::Placed now = after.texts.value(text.key());
            const QRect mirrored(after.cardWidth - was.box.right() - 1, was.box.y(), was.box.width(), was.box.height());
            if (std::abs(now.box.left() - mirrored.left()) > 2 || std::abs(now.box.right() - mirrored.right()) > 2)
                off << QStringLiteral("%1 at %2..%3, not %4..%5")
                           .arg(text.key())
                           .arg(now.box.left())
                           .arg(now.box.right())
                           .arg(mirrored.left())
                           .arg(mirrored.right());
            if (now.edge != -was.edge)
                off << QStringLiteral("%1 drawn at the same edge").arg(text.key());
        }
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral(" | "))));
    }

    void timesReadInTheInterfaceLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        const QDateTime evening(QDate(2026, 12, 15), QTime(17, 44));
        const QDateTime morning(QDate(2026, 12, 15), QTime(5, 44));
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        QTest::newRow("en-pm") << "en" << evening << "yyyy-MM-dd hh:mm AP"
                               << "2026-12-15 05:44 PM";
        QTest::newRow("en-am-short") << "en" << morning << "h:mm AP"
                                     << "5:44 AM";
        QTest::newRow("ar-pm") << "ar" << evening << "yyyy-MM-dd hh:mm AP" << fsi + "2026-12-15 05:44 " + QChar(0x0645) + pdi;
        QTest::newRow("ar-am-short") << "ar" << morning << "h:mm AP" << fsi + "5:44 " + QChar(0x0635) + pdi;
        QTest::newRow("quoted-letters-stay") << "en" << evening << "'at' h:mm ap"
                                             << "at 5:44 pm";
        QTest::newRow("ar-quoted") << "ar" << evening << "'at' h:mm AP" << fsi + "at 5:44 " + QChar(0x0645) + pdi;
        QTest::newRow("invalid") << "ar" << QDateTime() << "h:mm AP"
                                 << "";
    }
    void timesReadInTheInterfaceLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, when);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        auto root = testsupport::makeRoot(QSize(400, 300), locale);
        QCOMPARE(ui::dateTimeText(when, format), shown);
        // An English text that ends in "..." keeps its dots at its end in Arabic.
        const QString placeholder = QStringLiteral("Enter your message here...");
        QCOMPARE(ui::inReadingOrder(placeholder),
                 locale == QLatin1String("ar") ? QChar(0x2068) + placeholder + QChar(0x2069) : placeholder);
    }

    void aNoticeBelongsToItsUserAndScreen()
    {
        auto root = testsupport::makeRoot(QSize(600, 400));
        auto* bar = root->messageBar();
        Session& session = Session::instance();
        session.setToken(QStringLiteral("t1"));
        session.setUser({.id = 1, .name = QStringLiteral("Admin")});

        // The sign-in screen's welcome, then the next screens: a new screen's bar takes over at once.
        auto* signIn = new QWidget;
        root->setHome(signIn);
        testsupport::settle();
        ui::showToast(QStringLiteral("Login successful! Welcome Admin."), {.background = Qt::green, .textColor = Qt::black});
        QVERIFY(root->toast()->isShowing());
        auto* list = new QWidget;
        root->setHome(list);
        auto* form = new QWidget;
        root->navigator()->push(form);
        testsupport::settle();
        const ui::WriteNotice notice = ui::WriteNotice::created(QStringLiteral("ticket"));
        ui::showWriteOutcome(form, WriteOutcome::refusedWith(422, {}, {{"message", "The subject is required"}}), notice);
        QVERIFY(!root->toast()->isShowing());
        QVERIFY(bar->currentText().startsWith(QStringLiteral("Failed to create ticket")));

        // The retry's success takes the failure's place at once, nothing waits behind it.
        ui::showWriteOutcome(form, WriteOutcome::storedWith(200, {}, {{"id", 9}}), notice);
        QCOMPARE(bar->currentText(), QStringLiteral("Created successfully"));
        QCOMPARE(bar->waiting(), 0);
        // Two bars of one screen that are not outcomes still take turns.
        ui::showSnackBar(list, {.text = QStringLiteral("first")});
        ui::showSnackBar(list, {.text = QStringLiteral("second")});
        QCOMPARE(bar->waiting(), 2);

        // Signing out drops the user's bars, shown and waiting; the next user sees none of them.
        session.reset();
        QVERIFY(!bar->isShowing());
        QCOMPARE(bar->waiting(), 0);
        session.setToken(QStringLiteral("t2"));
        session.setUser({.id = 2, .name = QStringLiteral("Staff")});
        testsupport::settle();
        QVERIFY(!bar->isShowing());

        // A notice raised while nobody is signed in (the welcome) stays for the user who signs in.
        session.reset();
        ui::showToast(QStringLiteral("Login successful! Welcome Staff."), {.background = Qt::green, .textColor = Qt::black});
        session.setUser({.id = 2, .name = QStringLiteral("Staff")});
        QVERIFY(root->toast()->isShowing());
        session.reset();
    }
};

QUENRIDGE_TEST_MAIN(TestMirroredScreens)
#include "tst_mirrored_screens.moc"
