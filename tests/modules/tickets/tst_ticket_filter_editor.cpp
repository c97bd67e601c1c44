// The ticket filter editor against the devserver: the saved filter it sends, the order of chosen
// employees, the single choices, the empty name, a refused save and the pictures.
#include "test_main.h"
#include "core/json.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Gives null when no popup is up or the top one holds no SelectionDialog, so the caller can check
// before using it. The dialog is looked up through the navigator after settling, and choices()
// asks for it anew at each opening instead of keeping the old pointer.
SelectionDialog* openSelection(ui::Navigator* navigator, MultiSelectBox* box)
{
    box->openDialog();
    testsupport::settle();
    auto* popup = navigator->topPopup();
    return popup ? popup->findChild<SelectionDialog*>() : nullptr;
}

void choose(QComboBox* box, const QString& id)
{
    // An empty id means row 0, the prompt row, and skips the search. Any other id is matched
    // against the items' user data, not their visible text; an id that isn't there makes findData
    // give -1, which leaves the box with no current row.
    box->setCurrentIndex(id.isEmpty() ? 0 : box->findData(id));
}

} // namespace

// Each test builds its own World before it calls open(), because the editor's lookups need a
// server to answer them. A reply that should shape those lookups has to be overridden before
// open(), as in choices(); one for the save can still be set afterwards, as in
// emptyNameAndRefusal().
class TestTicketFilterEditor : public QObject {
    Q_OBJECT

    struct Open {
        std::unique_ptr<ui::Root> root;
        // Turns null if the screen is deleted, for instance once the navigator has popped it,
        // where a plain pointer would dangle.
        QPointer<TicketCreateFilterScreen> editor;
    };
    static Open open(const QString& locale = QStringLiteral("en"))
    {
        Open shown{testsupport::makeRoot(QSize(700, 900), locale), new TicketCreateFilterScreen};
        // The empty home page gives the editor something to be popped back to, which nameOnly()
        // relies on when it expects the depth to drop by one.
        shown.root->setHome(new QWidget);
        ui::Navigator::of(shown.root.get())->push(shown.editor);
        // Every lookup has answered.
        for (int box = 0; box < 5; ++box)
            if (!QTest::qWaitFor([&] { return !shown.editor->criterionBox(box)->options().isEmpty(); }))
                qWarning() << "lookup" << box << "gave no options";
        // A lookup still empty when the wait runs out only logs a warning, and the screen is
        // returned all the same: QVERIFY does a bare return and can't be used in a function with a
        // result.
        return shown;
    }

private slots:
    void nameOnly()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = open();
        shown.editor->nameEdit()->setText("Everything");
        // Taken while the editor is on the stack, so a successful save must end at one less.
        const int depth = ui::Navigator::of(shown.root.get())->depth();
        QCoro::waitFor(shown.editor->save());
        const auto sent = world.server().requestsTo("api/create");
        QCOMPARE(sent.size(), 1);
        const QString userId = json::textOf(world.user().at("id"));
        // The body is compared as text, so the order of the keys counts as well as the values.
        // Criteria without a choice are sent with an empty list, not left out, and the user id
        // stands without quotes, as a JSON number.
        QCOMPARE(QString::fromUtf8(sent[0].body),
                 QStringLiteral(R"({"model":"Filter","name":"Everything","filter_model":"App\\Models\\Ticket","user_id":%1,)"
                                R"("filter":{"period":null,"search":[{"type":"like","value":"","attribute":"subject"}],)"
                                R"("filters":[{"value":[],"attribute":"list_ticket_types"},{"value":[],"attribute":"priority"},)"
                                R"({"value":[],"attribute":"list_status"},{"value":[],"attribute":"employee_id"},)"
                                R"({"value":[],"attribute":"team_id"}],"sorting":[{"attribute":"ticket_number","direction":"asc"}]}})")
                     .arg(userId));
        // Retried because the pop may still be under way when save() has finished.
        QTRY_COMPARE(ui::Navigator::of(shown.root.get())->depth(), depth - 1);
    }

    void choices()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The keys are out of numeric order on purpose: a numeric sort would turn the expected 7,
        // 3 into 3, 7 and fail the comparison below.
        world.server().setOverride("api/getEmployees", {.body = R"({"7":"Seven","3":"Three","5":"Five"})"});
        auto shown = open();
        auto* navigator = ui::Navigator::of(shown.root.get());
        MultiSelectBox* employees = shown.editor->criterionBox(TicketCreateFilterScreen::Employees);
        SelectionDialog* dialog = openSelection(navigator, employees);
        QVERIFY(dialog);
        dialog->setTicked("Seven", true);
        dialog->setTicked("Three", true);
        dialog->done();
        testsupport::settle();
        QCOMPARE(employees->selectedIds(), (QStringList{"7", "3"}));
        // Unchecking 7 later leaves 3.
        dialog = openSelection(navigator, employees);
        dialog->setTicked("Seven", false);
        dialog->done();
        testsupport::settle();
        QCOMPARE(employees->selectedIds(), QStringList{"3"});
        // A tap outside keeps; "Done" with none clears.
        dialog = openSelection(navigator, employees);
        dialog->setTicked("Three", false);
        // The point lies in the popup's corner, beside the dialog, so this closes it without
        // done() and the unticking of Three is dropped.
        QTest::mouseClick(navigator->topPopup(), Qt::LeftButton, {}, QPoint(2, 2));
        testsupport::settle();
        QCOMPARE(employees->selectedIds(), QStringList{"3"});
        dialog = openSelection(navigator, employees);
        dialog->setTicked("Three", false);
        // The same unticking as before, this time ended by done(), so the way of closing alone
        // accounts for the different result.
        dialog->done();
        testsupport::settle();
        QVERIFY(employees->selectedIds().isEmpty());

        // "Select Sorting Field" again gives ticket_number; search field "Status" gives list_status.
        choose(shown.editor->sortingFieldBox(), "created_at");
        // Since created_at was picked just before, this shows that going back to row 0 restores
        // the default sorting and doesn't keep the last field.
        choose(shown.editor->sortingFieldBox(), "");
        QCOMPARE(shown.editor->sortingFieldBox()->itemText(0), QStringLiteral("Select Sorting Field"));
        choose(shown.editor->searchingFieldBox(), "list_status");
        shown.editor->searchEdit()->setText("open");
        employees->setSelectedIds({"7", "3"});
        // Reads the body straight from the editor, so nothing is sent and no name is needed.
        const auto body = shown.editor->filterBody();
        const auto& filter = body.at("filter").as_object();
        QCOMPARE(json::serialize(filter.at("sorting")), std::string(R"([{"attribute":"ticket_number","direction":"asc"}])"));
        QCOMPARE(json::serialize(filter.at("search")), std::string(R"([{"type":"like","value":"open","attribute":"list_status"}])"));
        // The criteria have fixed places: types 0, priority 1, status 2, employees 3, teams 4. The
        // ids stay strings and keep the order 7, 3 in which they were set.
        QCOMPARE(json::serialize(filter.at("filters").as_array().at(3)), std::string(R"({"value":["7","3"],"attribute":"employee_id"})"));
    }

    void emptyNameAndRefusal()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = open();
        auto* navigator = ui::Navigator::of(shown.root.get());
        const int depth = navigator->depth();
        shown.editor->saveButton()->click();
        testsupport::settle();
        QCOMPARE(navigator->popupCount(), 1);
        // The popup alone isn't enough: the empty name must also stop the request from going out.
        QVERIFY(world.server().requestsTo("api/create").isEmpty());
        navigator->topPopup()->findChild<QPushButton*>("emptyNameOk")->click();
        testsupport::settle();

        world.server().setOverride("api/create", {.status = 500, .body = R"({"message":"Server Error"})"});
        shown.editor->nameEdit()->setText("Mine");
        shown.editor->criterionBox(TicketCreateFilterScreen::Priorities)->setSelectedIds({"3"});
        QCoro::waitFor(shown.editor->save());
        testsupport::settle();
        // An unchanged depth means the editor is still open after the 500, and the checks below
        // show that the name and the ticked priority survive for another try.
        QCOMPARE(navigator->depth(), depth);
        QCOMPARE(shown.editor->nameEdit()->text(), QStringLiteral("Mine"));
        QCOMPARE(shown.editor->selectedIds(TicketCreateFilterScreen::Priorities), QStringList{"3"});
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        // Arabic runs right to left, so this row covers the mirrored layout.
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = open(locale);
        shown.editor->nameEdit()->setText("Open printers");
        shown.editor->criterionBox(TicketCreateFilterScreen::Statuses)->setSelectedIds({"open", "pending"});
        testsupport::settle(100);
        // The locale is part of the picture's name, which keeps the two rows from sharing one
        // reference.
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "ticket-filter-editor-" + locale, shown.editor->saveButton(), shown.editor->nameEdit());
    }
};

QUENRIDGE_TEST_MAIN(TestTicketFilterEditor)
#include "tst_ticket_filter_editor.moc"
