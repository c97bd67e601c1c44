// A choice handed back as it was is no change. Every form the walks open: each of its multi-select boxes
// opened and confirmed with nothing changed, and each of its drop-downs given the choice it shows again;
// the box tells no change, and the save sends what the same form saved untouched sent. And the owners of
// a task (a record read whole and a part of one), the roles of an employee and the members of a team
// through their dialogs: confirmed unchanged, unticked on purpose, ticked on a part of a record.
#include "test_main.h"
#include "core/detach.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/task/task_form.h"
#include "shared/forms/edit_forms.h"
#include "shared/forms/form_screen.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/filters/multi_select_box.h"

#include "screen_walk.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// Where the forms write.
const QStringList writePaths = {"api/create", "api/edit", "api/addNote",    "api/editNote", "api/sendMessageFromApp",
                                "api/update", "api/note", "api/upload-file"};

// The selection dialog the box opened, under the navigator's top popup; none when it opened none.
SelectionDialog* openedDialog(ui::Root& root, MultiSelectBox* box)
{
    box->openDialog();
    testsupport::settle();
    QWidget* popup = root.navigator()->topPopup();
    return popup ? popup->findChild<SelectionDialog*>() : nullptr;
}

} // namespace

class TestUnchangedChoices : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    QStringList withBoxes_;

    // Submits the form; the body of the write it made, when it made one.
    std::optional<boost::json::object> submitted(const QPointer<FormScreen>& form)
    {
        world_->server().clearRequests();
        const auto written = [this]() -> std::optional<boost::json::object> {
            for (const QString& path : writePaths)
                if (const auto sent = world_->server().requestsTo(path); !sent.isEmpty() && sent.last().json())
                    return sent.last().json()->as_object();
            return std::nullopt;
        };
        detach(form->submit());
        if (!QTest::qWaitFor([&] { return bool(written()); }, testsupport::room))
            return std::nullopt;
        return written();
    }

    // A registered edit form opened on `record` in a new root, ready to save.
    struct Opened {
        std::unique_ptr<ui::Root> root;
        QPointer<FormScreen> form;
    };
    Opened openEdit(const QString& name, boost::json::object record)
    {
        Opened opened{testsupport::makeRoot(QSize(1280, 900)), nullptr};
        opened.root->setHome(new QWidget);
        opened.form = forms::openEdit(name, std::move(record));
        opened.root->navigator()->push(new CubitAppScope(opened.form));
        screenwalk::settleReads(*world_);
        [[maybe_unused]] const bool ready = QTest::qWaitFor([&opened] { return opened.form->isReady(); }, 5000);
        return opened;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase()
    {
        // The walk reached every form that chooses several entries.
        for (const char* name : {"EditTaskScreen", "new employee", "new team"})
            QVERIFY2(withBoxes_.contains(QLatin1String(name)), name);
        world_.reset();
    }

    void everyChoiceConfirmedUnchanged_data() { screenwalk::addFormRows(); }
    void everyChoiceConfirmedUnchanged()
    {
        QFETCH(QString, name);
        screenwalk::SignedInFor user(*world_, name);
        QVERIFY(user.ready());

        auto untouched = screenwalk::showForm(*world_, name, QSize(1280, 900));
        if (!untouched.form || !untouched.ready)
            return; // no form, or one the form walks tell of
        screenwalk::fillForm(untouched.form);
        const auto chosenAgain = [](QWidget* form) {
            QList<QComboBox*> combos;
            for (auto* combo : form->findChildren<QComboBox*>())
                if (combo->isVisibleTo(form) && combo->isEnabled() && combo->currentIndex() >= 0)
                    combos << combo;
            return combos;
        };
        const bool boxes = !untouched.form->findChildren<MultiSelectBox*>().isEmpty();
        if (!boxes && chosenAgain(untouched.form).isEmpty())
            return;
        if (boxes)
            withBoxes_ << name;
        QPointer<FormScreen> writing = qobject_cast<FormScreen*>(untouched.form.data());
        std::optional<boost::json::object> before;
        if (writing)
            before = submitted(writing);
        untouched.root.reset();
        world_->server().clearRequests();

        auto confirmed = screenwalk::showForm(*world_, name, QSize(1280, 900));
        QVERIFY(confirmed.form && confirmed.ready);
        screenwalk::fillForm(confirmed.form);
        for (MultiSelectBox* box : confirmed.form->findChildren<MultiSelectBox*>()) {
            const QStringList held = box->selectedIds();
            const QString shown = box->shownText();
            QSignalSpy changed(box, &MultiSelectBox::selectionChanged);
            SelectionDialog* dialog = openedDialog(*confirmed.root, box);
            if (!dialog)
                continue; // a box without options opens nothing
            dialog->done();
            testsupport::settle();
            QVERIFY2(changed.isEmpty(), qPrintable(box->accessibleName()));
            QCOMPARE(box->selectedIds(), held);
            QCOMPARE(box->shownText(), shown);
        }
        for (QComboBox* combo : chosenAgain(confirmed.form))
            emit combo->activated(combo->currentIndex());
        testsupport::settle();
        if (!writing || !before)
            return;
        writing = qobject_cast<FormScreen*>(confirmed.form.data());
        const auto after = submitted(writing);
        QVERIFY(after);
        QCOMPARE(QString::fromStdString(json::serialize(*after)), QString::fromStdString(json::serialize(*before)));
    }

    // The owners dialog of a task's edit: confirmed unchanged, nothing about the owners goes (a part of a
    // record) or they go as they were (a record read whole); unticked on purpose, "employees":[] goes; an
    // owner ticked on a part of a record goes.
    void taskOwnersThroughTheDialog_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("untick");
        QTest::addColumn<QStringList>("tick");
        QTest::addColumn<QString>("sent"); // "employees" as sent; empty: not sent
        const QString part = R"({"id":1,"name":"Quarterly server patching"})";
        const QString whole =
            R"({"id":1,"title":"Quarterly server patching","state":"new","employees":[{"id":3,"name":"Anna Price"},{"id":5,"name":"Bob Stone"}]})";
        QTest::newRow("part, confirmed unchanged") << part << QStringList() << QStringList() << QString();
        QTest::newRow("part, ticked and unticked again") << part << QStringList{"Anna Price"} << QStringList{"Anna Price"} << QString();
        QTest::newRow("part, an owner ticked") << part << QStringList() << QStringList{"Anna Price"} << R"(["3"])";
        QTest::newRow("whole, confirmed unchanged") << whole << QStringList() << QStringList() << R"(["3","5"])";
        QTest::newRow("whole, every owner unticked") << whole << QStringList{"Anna Price", "Bob Stone"} << QStringList() << "[]";
    }
    void taskOwnersThroughTheDialog()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, untick);
        QFETCH(QStringList, tick);
        QFETCH(QString, sent);
        Opened opened = openEdit(QStringLiteral("EditTaskScreen"), json::parse(record.toStdString())->as_object());
        auto* form = qobject_cast<TaskForm*>(opened.form.data());
        QVERIFY(form);
        QTRY_VERIFY(!form->employeeBox()->options().isEmpty());
        form->subject()->setText(QStringLiteral("Patch the servers"));
        form->choose(TaskForm::State, QStringLiteral("in_progress"));
        // Ticked, then unticked in a second opening; each opening confirmed with Done.
        for (const auto& [labels, ticked] : {std::pair{tick, true}, std::pair{untick, false}}) {
            SelectionDialog* dialog = openedDialog(*opened.root, form->employeeBox());
            QVERIFY(dialog);
            for (const QString& label : labels)
                dialog->setTicked(label, ticked);
            dialog->done();
            testsupport::settle();
        }
        const auto body = submitted(opened.form);
        QVERIFY(body);
        QCOMPARE(body->contains("employees"), !sent.isEmpty());
        if (!sent.isEmpty())
            QCOMPARE(QString::fromStdString(json::serialize(body->at("employees"))), sent);
    }

    // An employee's roles and a team's members as stored (numbers and texts mixed), their dialog confirmed
    // unchanged: they go back as stored.
    void storedChoicesGoBackAsStored_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("employee roles") << "EmployeeEditScreen"
                                        << "roles"
                                        << R"([2,"4"])"
                                        << R"([2,"4"])";
        QTest::newRow("team members") << "TeamEditScreen"
                                      << "employees"
                                      << R"([{"id":3},{"id":"5"}])"
                                      << "";
    }
    void storedChoicesGoBackAsStored()
    {
        QFETCH(QString, form);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        const QString model = form == QLatin1String("TeamEditScreen") ? QStringLiteral("Team") : QStringLiteral("Employee");
        boost::json::object record = screenwalk::firstRecord(*world_, model);
        record[key.toStdString()] = *json::parse(stored.toStdString());
        Opened untouched = openEdit(form, record);
        const auto before = submitted(untouched.form);
        QVERIFY(before);
        untouched.root.reset();

        Opened opened = openEdit(form, record);
        auto boxes = opened.form->findChildren<MultiSelectBox*>();
        QCOMPARE(boxes.size(), 1);
        QTRY_VERIFY(!boxes.first()->options().isEmpty());
        SelectionDialog* dialog = openedDialog(*opened.root, boxes.first());
        QVERIFY(dialog);
        dialog->done();
        testsupport::settle();
        const auto body = submitted(opened.form);
        QVERIFY(body);
        QCOMPARE(QString::fromStdString(json::serialize(*body)), QString::fromStdString(json::serialize(*before)));
        if (!sent.isEmpty())
            QCOMPARE(QString::fromStdString(json::serialize(body->at(key.toStdString()))), sent);
    }
};

QUENRIDGE_TEST_MAIN(TestUnchangedChoices)
#include "tst_unchanged_choices.moc"
