// The form recipe against the devserver: Save waits for what the form will send, the progress state lasts
// until the outcome, a refusal keeps the input, a stored write hands the record to the opener; the wheel
// guard and the date picker's first day.
#include "test_main.h"
#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "shared/forms/form_screen.h"
#include "shared/forms/stored_rows.h"
#include "shared/list/entity_parts.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/appBar/screen_bars.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QScopeGuard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>
#include <ctime>

namespace {

// Puts small forms on screen in a window of their own, presses their Save against a local server
// that can delay, hold, refuse or rewrite its reply, and compares the requests, the fields and the
// record handed back. A case that saves readies the world and sets its override or hold before the
// press, then polls, because a save runs as a detached coroutine and the click returns before the
// reply. The last tests call the record, cache and date helpers directly with literal values. Two
// things outlive a case: the process time zone, set once, and the clock, reset after each case.
class NoteForm : public FormScreen {
public:
    NoteForm()
    {
        QVBoxLayout* column = page(new EditAppBar(QStringLiteral("New Note")), QStringLiteral("NoteForm"));
        text = new QLineEdit;
        text->setAccessibleName(QStringLiteral("Note"));
        column->addWidget(text);
        kind = new QComboBox;
        kind->setAccessibleName(QStringLiteral("Kind"));
        kind->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        column->addWidget(kind);
        count = new QSpinBox;
        count->setAccessibleName(QStringLiteral("Count"));
        column->addWidget(count);
        addRow = new QPushButton(QStringLiteral("Add a line"));
        connect(addRow, &QPushButton::clicked, this, [this] { ++rows; });
        column->addWidget(addRow);
        // The press starts submit() and does not wait for it, so a test has to poll isSaving() or
        // the server's request list to learn how the save ended. Naming the button as the save
        // control lets the base form disable it while something is held.
        save = new entity::SendButton(QStringLiteral("Save"), [this] { detach(submit()); });
        setSaveControl(save);
        column->addWidget(save);
        column->addStretch(1);
    }
    using FormScreen::hold;
    using FormScreen::release;

    // The layout gives these widgets a parent, so they go away with the form. A test that may
    // outlive the form checks its QPointer before it reads them.
    QLineEdit* text;
    QComboBox* kind;
    QSpinBox* count;
    QPushButton* addRow;
    // Goes up by one per click that reaches the add-row button, so 0 after a click proves that the
    // click was stopped on its way.
    int rows = 0;
    entity::SendButton* save;

protected:
    // Not a coroutine: the body is built as soon as this is called, so the text sent is the one
    // shown at that moment, and typing during the request cannot change it.
    QCoro::Task<WriteOutcome> write() override
    {
        return CrudApi::post(token,
                             {.path = QStringLiteral("addNote"),
                              .body = sending({{"model", "TicketNote"}, {"ticket_id", 3}, {"notes", text->text().toStdString()}})});
    }
    ui::WriteNotice notice() const override { return {QStringLiteral("add"), QStringLiteral("note"), QStringLiteral("Note added")}; }

public:
    // Empty until a test copies the world's token into it, which has to happen before the first
    // save. The tests that save nothing leave it empty.
    QString token;
};

// A note form whose save throws: in its check, while it builds the record (a stored number read as a
// conversion that throws), or once the reply came.
class ThrowingNote : public NoteForm {
public:
    // One of "check", "build" or "reply". With another value nothing throws and the form saves as
    // NoteForm does.
    QString throwsIn;

protected:
    // Throws before write() is reached, so no request may have gone out in this case.
    bool validate() override
    {
        if (throwsIn == QLatin1String("check"))
            throw std::runtime_error("check");
        return true;
    }
    QCoro::Task<WriteOutcome> write() override
    {
        // The number is 2^64 - 1, which fits an unsigned 64-bit value but not std::int64_t, so
        // to_number throws. As write() has no co_await of its own, the exception leaves the call
        // itself and is not kept in a task for a later await.
        if (throwsIn == QLatin1String("build"))
            Q_UNUSED(boost::json::value(18446744073709551615ULL).to_number<std::int64_t>());
        return sendThenThrow();
    }

private:
    // A coroutine, unlike write(): it throws only after the request was answered, so the exception
    // reaches the caller when the task is awaited, and the server has already counted one request.
    QCoro::Task<WriteOutcome> sendThenThrow()
    {
        QCoro::Task<WriteOutcome> posting = NoteForm::write();
        WriteOutcome outcome = co_await std::move(posting);
        if (throwsIn == QLatin1String("reply"))
            throw std::runtime_error("reply");
        co_return outcome;
    }
};

// An edit of a stored contact's company and address that stays open after it stores, written by the
// kit's own edit write.
class ContactEdit : public FormScreen {
public:
    // The order matters: the fields get the contact's text first, then the send rules and the
    // record are set, and filled() comes last, when all of that is in place. A key the contact
    // lacks leaves its field empty.
    explicit ContactEdit(const boost::json::object& contact)
    {
        QVBoxLayout* column = page(new EditAppBar(QStringLiteral("Edit Contact")), QStringLiteral("ContactEdit"));
        company = new QLineEdit(json::textOr(contact, "company_name", QString()));
        company->setAccessibleName(QStringLiteral("Company"));
        column->addWidget(company);
        address = new QLineEdit(json::textOr(contact, "address", QString()));
        address->setAccessibleName(QStringLiteral("Address"));
        column->addWidget(address);
        save = new entity::SendButton(QStringLiteral("Save"), [this] { detach(submit()); });
        setSaveControl(save);
        column->addWidget(save);
        // Lists the same two keys that body() sends, both as texts. A field added to body() needs
        // its kind stated here as well. Being static, the list outlives the constructor and serves
        // each instance.
        static const forms::SendRules rules = {{"company_name", forms::Sent::Text}, {"address", forms::Sent::Text}};
        setSendRules(rules);
        setRecordModel(QStringLiteral("ServicesContacts"), contact);
        filled();
    }

    QLineEdit* company;
    QLineEdit* address;
    entity::SendButton* save;

    // Together with a finish() that only emits, this keeps the form open after a store, so one
    // instance can be saved twice in a row.
    bool closesWhenStored() const override { return false; }

protected:
    // Reads both fields at each call and sends both keys whether edited or not, so a second save
    // carries whatever was typed since the first.
    boost::json::object body() const override
    {
        return {{"company_name", company->text().toStdString()}, {"address", address->text().toStdString()}};
    }
    void finish(const boost::json::object& record) override { emit stored(record); }
};

// A note form whose finish keeps it open (it says nothing of it in closesWhenStored()).
class StayingNote : public NoteForm {
protected:
    // Emits the record and leaves the screen where it is, while closesWhenStored() keeps the
    // inherited answer. The form must notice by itself that it is still open and take input again.
    void finish(const boost::json::object& record) override { emit stored(record); }
};

// Sends one synthetic wheel event straight to the widget. sendEvent returns once the event is
// handled, so the caller can compare values on the next line, and it does not take ownership, so
// the event may live on the stack. The delta is in eighths of a degree: 120 is one notch of 15
// degrees, which raises a spin box by one, and -120 moves a drop-down one entry down.
void wheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// A slot whose name ends in _data supplies the rows, and Qt Test runs the slot of the same name
// once per row. The rows do not depend on each other, since each run builds the world and window
// it needs.
class TestFormScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the other slots. tzset() makes the C library read the changed variable, so
    // this has to come before the first conversion to local time.
    void initTestCase()
    {
        // East of Greenwich, so that local and UTC days differ after midnight.
        qputenv("TZ", "Pacific/Auckland");
        tzset();
    }
    // Runs after each row, also after one that failed and returned early, so a clock set by the
    // picker test cannot leak into the next case.
    void cleanup() { Clock::setNow(std::nullopt); }

    // Save waits for everything the form will send; the progress lasts until the outcome; a refusal keeps
    // the input and a second press sends nothing; stored: the opener receives the record.
    void savePath_data()
    {
        // The status alone does not decide the outcome: "stored" is true for a 200 with an empty
        // body and false for a 200 that carries a web page.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stored");
        QTest::newRow("created") << 200 << QByteArray(R"({"data":{"id":77,"notes":"Kept text"}})") << true;
        QTest::newRow("200 without a body") << 200 << QByteArray() << true;
        // The note is judged by its status: any JSON answer is one.
        QTest::newRow("200 without an object") << 200 << QByteArray("true") << true;
        // What a network's sign-in page looks like to the form: the status is 200, but the body is
        // not JSON, so the note must count as not stored and the input has to stay.
        QTest::newRow("200 page") << 200 << QByteArray("<html>Sign in to the Wi-Fi</html>") << false;
        QTest::newRow("422") << 422 << QByteArray(R"({"message":"The notes field is required."})") << false;
        QTest::newRow("500 page") << 500 << QByteArray("<html>down</html>") << false;
        QTest::newRow("429") << 429 << QByteArray(R"({"message":"Too Many Attempts."})") << false;
    }
    void savePath()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stored);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(600, 600));
        root->setHome(new QWidget);
        testsupport::settle();
        // The 200 ms delay keeps the save running long enough for the second submit() below to
        // meet it.
        world.server().setOverride("api/addNote", {.status = status, .body = body, .delay = std::chrono::milliseconds(200)});

        auto* form = new NoteForm;
        form->token = world.token();
        // Becomes null when the form is destroyed, which is how the test tells a closed form from
        // one that stayed.
        QPointer<NoteForm> guard(form);
        std::optional<QVariant> popped;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, while captures would live in the temporary lambda, which is
        // gone by the time the push resumes. The result stays empty until the form has left the
        // navigator.
        detach([](ui::Navigator* navigator, QWidget* form, std::optional<QVariant>* popped) -> QCoro::Task<> {
            auto pushing = navigator->push(form);
            *popped = co_await std::move(pushing);
        }(root->navigator(), form, &popped));
        testsupport::settle();

        // While a named hold is in place, Save is disabled, and submit() called directly ends
        // without a request too, so the button is not the only barrier. Releasing the same name
        // enables Save at once.
        form->hold(QStringLiteral("stored rows"));
        form->text->setText(QStringLiteral("Kept text"));
        QVERIFY(!form->save->button()->isEnabled());
        QCoro::waitFor(form->submit());
        QVERIFY(world.server().requestsTo("api/addNote").isEmpty());
        form->release(QStringLiteral("stored rows"));
        QVERIFY(form->save->button()->isEnabled());

        // The click runs the save up to its first wait before it returns, so isSaving() has to be
        // true already on the next line, without polling.
        form->save->button()->click();
        QVERIFY(form->isSaving());
        QCoro::waitFor(form->submit()); // a second save while one runs sends nothing
        // The guard is tested first because a stored save may already have deleted the form, and
        // isSaving() must not be called on it then.
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !form->isSaving(), 5000);
        testsupport::settle();
        // Three attempts were made: one while held, the click, and one during the running save.
        // Only the click may have reached the server.
        QCOMPARE(world.server().requestsTo("api/addNote").size(), 1);
        if (!stored) {
            QVERIFY(guard);
            QCOMPARE(form->text->text(), QStringLiteral("Kept text"));
            QVERIFY(form->save->button()->isVisible());
            QCOMPARE(root->navigator()->topScreen(), form);
            return;
        }
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(popped.has_value());
        // In the "created" row the text can come from the reply's record. With an empty body or a
        // bare true the reply has no notes at all, so "Kept text" can only come from what the form
        // sent.
        const auto record = forms::storedRecord(*popped);
        QVERIFY(record);
        QCOMPARE(json::textOf(record->at("notes")), QStringLiteral("Kept text"));
    }

    // A form that closes once stored, saved while the reply is held: keys pressed into its text, drop-down
    // and spin box and a click on its add-row button change nothing, and the bar's Back still works. A
    // refusal makes it usable again; a stored reply closes it with what it showed.
    void noInputWhileSaving_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("stored") << QStringLiteral("stored");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("left by Back") << QStringLiteral("back");
    }
    void noInputWhileSaving()
    {
        QFETCH(QString, reply);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(600, 600));
        root->setHome(new QWidget);
        auto* form = new NoteForm;
        form->token = world.token();
        QPointer<NoteForm> guard(form);
        root->navigator()->push(form);
        root->activateWindow();
        testsupport::settle();
        form->text->setText(QStringLiteral("Kept text"));
        form->kind->setCurrentIndex(1);
        form->count->setValue(5);
        // The override decides what the reply says and the hold below decides when it leaves, so
        // both have to be set before the press.
        if (reply == QLatin1String("refused"))
            world.server().setOverride("api/addNote", {.status = 422, .body = R"({"message":"Not now."})"});
        world.server().hold("api/addNote");
        form->save->button()->click();
        // Waits until the request has arrived and its reply is held back. From here until the
        // release the save is certainly still running, so the input checks do not depend on
        // timing.
        QTRY_COMPARE(world.server().heldCount("api/addNote"), 1);

        // A screen reader hears why the keys do nothing: the form says it is saving, once.
        static QList<std::pair<QAccessible::Event, QObject*>> heard;
        // The accessibility hook takes a plain function pointer, so the lambda may not capture and
        // needs a list with static storage. The list survives from row to row, hence the clear.
        heard.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) { heard.append({event->type(), event->object()}); });
        // Removes the handler on each way out, including the early return of a failed check, so
        // later tests do not go on filling the list.
        const auto stopListening = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
        form->text->setFocus();
        QTest::keyClick(form->text, Qt::Key_End);
        QTest::keyClicks(form->text, QStringLiteral(" and more"));
        // Ten keys were pressed, End and the nine characters of " and more", yet one alert is
        // expected: a message per key would drown the user of a screen reader.
        QCOMPARE(heard.count({QAccessible::Alert, form}), 1);
        QVERIFY(form->accessibleDescription().startsWith(QStringLiteral("Saving")));
        // Each of these would show if it got through: Backspace would leave "Kept tex", Down would
        // move the index from 1 to 2, Up would raise 5 to 6, and the button would raise rows to 1.
        QTest::keyClick(form->text, Qt::Key_Backspace);
        QTest::keyClick(form->kind, Qt::Key_Down);
        QTest::keyClick(form->count, Qt::Key_Up);
        QTest::mouseClick(form->addRow, Qt::LeftButton);
        QTest::mouseClick(form->text, Qt::LeftButton);
        QCOMPARE(form->text->text(), QStringLiteral("Kept text"));
        QCOMPARE(form->kind->currentIndex(), 1);
        QCOMPARE(form->count->value(), 5);
        QCOMPARE(form->rows, 0);
        // The fields ignore input while they are still enabled and not read-only, so the block has
        // to act on the events and not on the state of the widgets.
        QVERIFY(form->text->isEnabled() && !form->text->isReadOnly()); // no grey flash
        if (reply == QLatin1String("back")) {
            // Leaves while the write is still unanswered. The reply is released only after the
            // form is gone, and settling then lets it arrive with no form to return to.
            QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("backButton")), Qt::LeftButton);
            QTRY_VERIFY(!guard);
            world.server().release("api/addNote");
            testsupport::settle();
            return;
        }
        world.server().release("api/addNote");
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !form->isSaving(), 5000);
        testsupport::settle();
        // The request carries the text as it was at the press, with none of the keys tried since.
        QCOMPARE(json::textOf(world.server().requestsTo("api/addNote").last().json()->as_object().at("notes")),
                 QStringLiteral("Kept text"));
        if (reply == QLatin1String("stored")) {
            QTRY_VERIFY(!guard);
            return;
        }
        // After the refusal the lock must be gone completely: input is taken, the spoken
        // description is empty again, and the same key and click that were ignored before now give
        // "Kept text!" and one row.
        QVERIFY(form->takesInput());
        QCOMPARE(form->accessibleDescription(), QString());
        QTest::keyClicks(form->text, QStringLiteral("!"));
        QTest::mouseClick(form->addRow, Qt::LeftButton);
        QCOMPARE(form->text->text(), QStringLiteral("Kept text!"));
        QCOMPARE(form->rows, 1);
    }

    // A stored save of a form that closes: it closes. One that did not close after all (its finish kept
    // it, or it is the only screen) takes input again and saves again.
    void notClosedNotLocked_data()
    {
        QTest::addColumn<bool>("staysByFinish");
        QTest::addColumn<bool>("onlyScreen");
        QTest::addColumn<bool>("closes");
        QTest::newRow("closes") << false << false << true;
        QTest::newRow("finish keeps it open") << true << false << false;
        QTest::newRow("the only screen") << false << true << false;
    }
    void notClosedNotLocked()
    {
        QFETCH(bool, staysByFinish);
        QFETCH(bool, onlyScreen);
        QFETCH(bool, closes);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(600, 600));
        NoteForm* form = staysByFinish ? new StayingNote : new NoteForm;
        form->token = world.token();
        QPointer<NoteForm> guard(form);
        // As the home screen the form has nothing beneath it to return to, so a stored save cannot
        // close it.
        if (onlyScreen) {
            root->setHome(form);
        } else {
            root->setHome(new QWidget);
            root->navigator()->push(form);
        }
        testsupport::settle();
        form->text->setText(QStringLiteral("First"));
        form->save->button()->click();
        QTRY_COMPARE(world.server().requestsTo("api/addNote").size(), 1);
        if (closes) {
            QTRY_VERIFY(!guard);
            return;
        }
        // The server counts a request when it comes in, so the reply may still be on its way here,
        // and the checks below have to wait for the save to end.
        QTRY_VERIFY(!form->isSaving());
        testsupport::settle();
        QVERIFY(guard);
        QVERIFY(form->takesInput());
        QTest::keyClicks(form->text, QStringLiteral("!"));
        QCOMPARE(form->text->text(), QStringLiteral("First!"));
        QVERIFY(form->save->button()->isEnabled());
        // An enabled button alone would not prove that the form recovered; a second request on the
        // server does.
        form->save->button()->click();
        QTRY_COMPARE(world.server().requestsTo("api/addNote").size(), 2);
    }

    // A date picker open over a form closes with the form, and picks nothing for it.
    void pickerClosesWithItsForm()
    {
        auto root = testsupport::makeRoot(QSize(600, 600));
        root->setHome(new QWidget);
        auto* form = new NoteForm;
        root->navigator()->push(form);
        testsupport::settle();
        // Two levels of optional: the outer one is empty until the picker has ended, the inner one
        // is empty when it ended without a date. That tells "still open" from "closed and picked
        // nothing".
        std::optional<std::optional<QDate>> picked;
        detach([](QWidget* form, std::optional<std::optional<QDate>>* picked) -> QCoro::Task<> {
            auto picking = ui::pickDate(form, {});
            *picked = co_await std::move(picking);
        }(form->text, &picked));
        QTRY_COMPARE(root->navigator()->popupCount(), 1);
        // The popup has to be gone as soon as the form's route is removed, so its count is
        // compared without waiting. The coroutine awaiting the picker may resume a little later
        // and is polled for.
        QVERIFY(root->navigator()->removeRouteOf(form));
        QCOMPARE(root->navigator()->popupCount(), 0);
        QTRY_VERIFY(picked.has_value());
        QVERIFY(!picked->has_value());
    }

    // A save that throws, while checking, building or after the reply: the form is usable again, its
    // progress gone and its input kept, and it says the record was not sent.
    void saveThatThrows_data()
    {
        // "requests" counts what the server may have seen: a throw while checking or building
        // comes before anything is sent, one after the reply comes when the single request was
        // already answered.
        QTest::addColumn<QString>("throwsIn");
        QTest::addColumn<int>("requests");
        QTest::newRow("check") << QStringLiteral("check") << 0;
        QTest::newRow("build") << QStringLiteral("build") << 0;
        QTest::newRow("reply") << QStringLiteral("reply") << 1;
    }
    void saveThatThrows()
    {
        QFETCH(QString, throwsIn);
        QFETCH(int, requests);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(600, 600));
        root->setHome(new QWidget);
        auto* form = new ThrowingNote;
        form->token = world.token();
        form->throwsIn = throwsIn;
        root->navigator()->push(form);
        testsupport::settle();
        form->text->setText(QStringLiteral("Kept text"));
        form->save->button()->click();
        // Joins the text of each message bar under the root. It serves as the condition waited for
        // and as the failure text, so a failed run shows what the screen said instead.
        const auto said = [&root] {
            QStringList texts;
            for (const auto* text : root->findChildren<QLabel*>(QStringLiteral("messageBarText")))
                texts << text->text();
            return texts.join(QStringLiteral(" | "));
        };
        // The message marks the end of the failed save. Once it shows, the progress, the button
        // and the text are checked without further waiting.
        QTRY_VERIFY2_WITH_TIMEOUT(said().contains(QStringLiteral("could not send")), qPrintable(said()), 5000);
        QVERIFY(!form->isSaving());
        QVERIFY(form->save->button()->isEnabled());
        QCOMPARE(form->text->text(), QStringLiteral("Kept text"));
        QCOMPARE(root->navigator()->topScreen(), form);
        QCOMPARE(world.server().requestsTo("api/addNote").size(), requests);
    }

    // The opener follows: a list bar's create form that stores hands its record to onCreated (the list
    // reads again); closed without storing, nothing follows. Likewise a details bar's edit form.
    void openerFollows_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("save");
        QTest::newRow("list, stored") << false << true;
        QTest::newRow("list, left") << false << false;
        QTest::newRow("details, stored") << true << true;
        QTest::newRow("details, left") << true << false;
    }
    void openerFollows()
    {
        QFETCH(bool, details);
        QFETCH(bool, save);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(800, 600));
        auto* home = new QWidget;
        auto* column = new QVBoxLayout(home);
        std::optional<boost::json::object> followed;
        // Null both before the bar has built the form and after the form is destroyed. The test
        // first waits for it to be set and on top, later for it to turn null again.
        QPointer<NoteForm> form;
        const auto build = [&]() -> QWidget* {
            form = new NoteForm;
            form->token = world.token();
            return form.data();
        };
        const auto follow = [&](const boost::json::object& record) { followed = record; };
        // Both bars get the same builder and the same follow-up, so one test body covers creating
        // and editing. The cast gives the two branches a common pointer type, which the
        // conditional operator needs.
        QWidget* bar = details
            ? static_cast<QWidget*>(new DetailsAppBar(
                  {.title = QStringLiteral("Note"), .editForm = [&](const boost::json::object&) { return build(); }, .onEdited = follow}))
            : new CustomScreenBar({.addScreenBuilder = build, .onCreated = follow, .showAddButton = true});
        column->addWidget(bar);
        root->setHome(home);
        testsupport::settle();
        auto* button = bar->findChild<QAbstractButton*>(details ? "editButton" : "addButton");
        QVERIFY(button);
        button->click();
        QTRY_VERIFY(form && root->navigator()->topScreen() == form);
        if (save) {
            form->text->setText(QStringLiteral("Followed"));
            form->save->button()->click();
        } else {
            root->navigator()->pop();
        }
        QTRY_VERIFY(!form);
        testsupport::settle();
        // Checks both directions: a stored form must have called the follow-up, and a form left by
        // pop() must not have.
        QCOMPARE(followed.has_value(), save);
        if (save)
            QCOMPARE(json::textOf(followed->at("notes")), QStringLiteral("Followed"));
    }

    // An edit that stays open saved twice, the company renamed for the first save and the address
    // corrected before the second: while the first save's reply is on its way, or after it came. Stored
    // (with the record in the reply or without it), refused, or answered with a record of another id: the
    // second save goes to the contact opened and sends what each field shows.
    void secondSaveSendsWhatIsShown_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("whileHeld");
        // Five kinds of reply times two moments of typing give ten rows, named for example
        // "refused, typed while held".
        for (const char* reply : {"with the record", "without the record", "refused", "of another id", "another contact's record"})
            for (const bool whileHeld : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, typed %2").arg(QLatin1String(reply), whileHeld ? "while held" : "after")))
                    << QString::fromLatin1(reply) << whileHeld;
    }
    void secondSaveSendsWhatIsShown()
    {
        QFETCH(QString, reply);
        QFETCH(bool, whileHeld);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(600, 600));
        root->setHome(new QWidget);
        const QString model = QStringLiteral("ServicesContacts");
        // A copy taken before anything is saved. It serves as the wrong record in one of the
        // replies and, at the end, as proof that contact 2 was not touched.
        const boost::json::object other = *world.server().store().find(model, QStringLiteral("2"));
        auto* form = new ContactEdit(*world.server().store().find(model, QStringLiteral("1")));
        root->navigator()->push(form);
        testsupport::settle();
        // Makes sure the seeded contact has the address the test counts on, so that the corrected
        // text below really is a change.
        QCOMPARE(form->address->text(), QStringLiteral("12 King St W"));

        if (reply == QLatin1String("refused"))
            world.server().setOverride("api/edit", {.status = 422, .body = R"({"message":"Not now."})"});
        else if (reply == QLatin1String("without the record"))
            world.server().setOverride("api/edit", {.reshape = [](devserver::Response& answer) {
                                           answer.body = R"({"status":true,"message":"Updated successfully"})";
                                       }});
        else if (reply == QLatin1String("of another id"))
            world.server().setOverride("api/edit", {.reshape = [](devserver::Response& answer) {
                                           auto data = testsupport::objectOf(answer.body.toStdString());
                                           data["data"].as_object()["id"] = 2;
                                           answer.body = QByteArray::fromStdString(json::serialize(boost::json::value(data)));
                                       }});
        else if (reply == QLatin1String("another contact's record"))
            world.server().setOverride("api/edit", {.reshape = [other](devserver::Response& answer) {
                                           auto data = testsupport::objectOf(answer.body.toStdString());
                                           data["data"] = other;
                                           answer.body = QByteArray::fromStdString(json::serialize(boost::json::value(data)));
                                       }});
        world.server().hold("api/edit");
        form->company->setText(QStringLiteral("Acme Alarms"));
        form->save->button()->click();
        QTRY_COMPARE(world.server().heldCount("api/edit"), 1);
        const QString corrected = QStringLiteral("12 King St West");
        // The first request was built at the press and still carries the old address. Its reply
        // must not put that address back over the correction.
        if (whileHeld)
            form->address->setText(corrected);
        world.server().release("api/edit");
        QTRY_VERIFY(!form->isSaving());
        testsupport::settle();
        if (!whileHeld)
            form->address->setText(corrected);
        // The second save gets the server's ordinary answer, so what the store holds afterwards
        // shows what the form sent.
        world.server().clearOverride("api/edit");
        form->save->button()->click();
        QTRY_COMPARE(world.server().requestsTo("api/edit").size(), 2);
        QTRY_VERIFY(!form->isSaving());
        const auto second = world.server().requestsTo("api/edit").last();
        // The contact is addressed by the id in the query, and that has to stay 1 even when the
        // first reply named 2.
        QCOMPARE(second.query.queryItemValue(QStringLiteral("id")), QStringLiteral("1"));
        // Field by field, what the form shows.
        const boost::json::object sent = second.json()->as_object();
        QCOMPARE(json::textOr(sent, "company_name", QString()), form->company->text());
        QCOMPARE(json::textOr(sent, "address", QString()), form->address->text());
        // The two comparisons above only show that the form sends what its fields hold. These two
        // show that the fields still hold what was typed and were not refilled from the first
        // reply.
        QCOMPARE(json::textOr(sent, "company_name", QString()), QStringLiteral("Acme Alarms"));
        QCOMPARE(json::textOr(sent, "address", QString()), corrected);
        // Read from the store after both saves. In the refused row the new company name can only
        // have arrived with the second one, so that save must not leave it out as already sent.
        const boost::json::object& held = *world.server().store().find(model, QStringLiteral("1"));
        QCOMPARE(json::textOr(held, "company_name", QString()), QStringLiteral("Acme Alarms"));
        QCOMPARE(json::textOr(held, "address", QString()), corrected);
        QCOMPARE(*world.server().store().find(model, QStringLiteral("2")), other);
    }

    // The record shown after a stored write: the reply's record first, else the row the cache refresh
    // brought in; a sent field in another shape than the one read never shows as sent.
    void shownAfterWrite_data()
    {
        // "opened" is the record as the form read it, "sent" the body it wrote. The sources are
        // tried in order: a record in the reply, the refreshed row, and last the opened record
        // with the sent fields laid over it.
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("reread"); // empty: no refreshed page holds the record
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("known"); // the records the form knows
        const QByteArray team = R"({"id":1,"name":"Old","employees":[{"id":4,"name":"Ann"}]})";
        const QByteArray sent = R"({"name":"New","employees":[4,7]})";
        const QByteArray bare = R"({"status":true,"message":"Updated successfully"})";
        const QByteArray stored = R"({"id":1,"name":"New","employees":[{"id":4,"name":"Ann"},{"id":7,"name":"Bo"}]})";
        QTest::newRow("reply with the record") << team << sent << QByteArray(R"({"data":)" + stored + "}") << QByteArray() << stored
                                               << QByteArray("[]");
        QTest::newRow("reply that is the record") << team << sent << stored << QByteArray() << stored << QByteArray("[]");
        QTest::newRow("bare reply, refreshed row") << team << sent << bare << stored << stored << QByteArray("[]");
        // The ids 4 and 7 were sent, but the record holds its members as objects. Id 4 is found
        // among those read and keeps the name Ann; nothing is known about 7, so it shows with its
        // id alone.
        QTest::newRow("bare reply, no row: members as read")
            << team << sent << bare << QByteArray() << QByteArray(R"({"id":1,"name":"New","employees":[{"id":4,"name":"Ann"},{"id":7}]})")
            << QByteArray("[]");
        // The same case with a list of known records: 7 now gets its name, and 8, known but not
        // sent, is not added.
        QTest::newRow("bare reply, no row: a new member as the form knows it")
            << team << sent << bare << QByteArray() << stored << QByteArray(R"([{"id":7,"name":"Bo"},{"id":8,"name":"Cy"}])");
        // A text was sent where a list of objects had been read, and the one cannot be turned into
        // the other, so the list read stays on show.
        QTest::newRow("another shape: the value read stays")
            << QByteArray(R"({"id":1,"files":[{"file":"a.pdf"}]})") << QByteArray(R"({"files":"a.pdf"})") << bare << QByteArray()
            << QByteArray(R"({"id":1,"files":[{"file":"a.pdf"}]})") << QByteArray("[]");
        QTest::newRow("a text for a number") << QByteArray(R"({"id":1,"manager":2})") << QByteArray(R"({"manager":"5"})") << bare
                                             << QByteArray() << QByteArray(R"({"id":1,"manager":"5"})") << QByteArray("[]");
        // The record holds the flag as a number, so the false that was sent shows as 0 and the
        // field keeps the type it was read with.
        QTest::newRow("a flag for 1") << QByteArray(R"({"id":1,"active":1})") << QByteArray(R"({"active":false})") << bare << QByteArray()
                                      << QByteArray(R"({"id":1,"active":0})") << QByteArray("[]");
        QTest::newRow("cleared") << QByteArray(R"({"id":1,"due":"2024-05-07"})") << QByteArray(R"({"due":null})") << bare << QByteArray()
                                 << QByteArray(R"({"id":1,"due":null})") << QByteArray("[]");
        QTest::newRow("new record") << QByteArray("{}") << QByteArray(R"({"name":"New","tags":["a"]})") << bare << QByteArray()
                                    << QByteArray(R"({"name":"New","tags":["a"]})") << QByteArray("[]");
    }
    void shownAfterWrite()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, reread);
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, known);
        const WriteOutcome outcome = WriteOutcome::storedWith(200, reply, testsupport::objectOf(reply.toStdString()));
        const std::optional<boost::json::object> row = reread.isEmpty() ? std::nullopt
                                                                        : std::optional(testsupport::objectOf(reread.toStdString()));
        const boost::json::object record = forms::shownAfterWrite(testsupport::objectOf(opened.toStdString()),
                                                                  testsupport::objectOf(sent.toStdString()), outcome, row,
                                                                  json::parse(known.toStdString()).value().as_array());
        // Both sides are parsed and written by the same serializer, so spacing and escapes in the
        // literals above make no difference.
        QCOMPARE(json::serialize(boost::json::value(record)), json::serialize(json::parse(shown.toStdString()).value()));
    }

    // A text a field sends as it sent right after the form was filled goes back as stored, whatever the
    // field made of it; an edit, a value that is not a text and a stored null are sent as they are.
    void keepUntouched_data()
    {
        // "filled" is what the form would send right after it was filled, "body" what it sends
        // now. Where the two agree the user changed nothing, and the stored value may go back in
        // place of the field's own version.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("filled");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sent");
        // The field turned both the CR LF and the U+2028 into plain line feeds. As body equals
        // filled, the stored text goes back with its original breaks and an untouched save does
        // not rewrite it.
        QTest::newRow("line breaks given back as LF") << QByteArray(R"({"d":"a\r\nb\u2028c"})") << QByteArray(R"({"d":"a\nb\nc"})")
                                                      << QByteArray(R"({"d":"a\nb\nc"})") << QByteArray(R"({"d":"a\r\nb\u2028c"})");
        // Here the body differs from what was filled by one character, so it goes out as typed,
        // and the stored no-break space is not restored.
        QTest::newRow("edited") << QByteArray(R"({"d":"a\u00a0b"})") << QByteArray(R"({"d":"a b"})") << QByteArray(R"({"d":"a b!"})")
                                << QByteArray(R"({"d":"a b!"})");
        QTest::newRow("an object shown as its text") << QByteArray(R"({"c":{"code":"V6B"}})") << QByteArray(R"({"c":"{code: V6B}"})")
                                                     << QByteArray(R"({"c":"{code: V6B}"})") << QByteArray(R"({"c":{"code":"V6B"}})");
        QTest::newRow("a flag stored as a text")
            << QByteArray(R"({"f":"1"})") << QByteArray(R"({"f":1})") << QByteArray(R"({"f":1})") << QByteArray(R"({"f":1})");
        QTest::newRow("a number shown as something else") << QByteArray(R"({"d":7})") << QByteArray(R"({"d":"2026-12-16"})")
                                                          << QByteArray(R"({"d":"2026-12-16"})") << QByteArray(R"({"d":7})");
        // Unlike the 7 shown as a date, the text "5" still says the same as the stored number 5,
        // so it is sent as the form gives it.
        QTest::newRow("a number sent as its text")
            << QByteArray(R"({"n":5})") << QByteArray(R"({"n":"5"})") << QByteArray(R"({"n":"5"})") << QByteArray(R"({"n":"5"})");
        QTest::newRow("members sent as ids") << QByteArray(R"({"m":[{"id":1}]})") << QByteArray(R"({"m":[1]})")
                                             << QByteArray(R"({"m":[1]})") << QByteArray(R"({"m":[1]})");
        QTest::newRow("stored null") << QByteArray(R"({"n":null})") << QByteArray(R"({"n":""})") << QByteArray(R"({"n":""})")
                                     << QByteArray(R"({"n":""})");
        QTest::newRow("not stored") << QByteArray("{}") << QByteArray(R"({"x":"a"})") << QByteArray(R"({"x":"a"})")
                                    << QByteArray(R"({"x":"a"})");
        // A value of any size is read without a conversion that throws; a flag the form cannot show goes
        // back as stored.
        for (const char* number : {"1e30", "18446744073709551615", "-9223372036854775808", "-1", "2.5", "1.0"})
            QTest::newRow(qPrintable(QStringLiteral("a flag stored as %1").arg(QLatin1String(number)))) << QByteArray(R"({"g":)") + number +
                    "}" << QByteArray(R"({"g":0})") << QByteArray(R"({"g":0})") << QByteArray(R"({"g":)") + number + "}";
        // A list the form makes of a stored value that is no list: it could read none of it.
        QTest::newRow("a list stored as a text")
            << QByteArray(R"({"l":"1, 2"})") << QByteArray(R"({"l":[]})") << QByteArray(R"({"l":[]})") << QByteArray(R"({"l":"1, 2"})");
        // The counterpart of the row above: the stored value is a list, so the form could read it,
        // and the ids it sends stand.
        QTest::newRow("a list stored as a list")
            << QByteArray(R"({"l":[{"id":1}]})") << QByteArray(R"({"l":[1]})") << QByteArray(R"({"l":[1]})") << QByteArray(R"({"l":[1]})");
    }
    void keepUntouched()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, filled);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, sent);
        boost::json::object fields = testsupport::objectOf(body.toStdString());
        // One rule table for all rows, so a row picks its rule by the key it uses. Kind and value
        // work together: the 1 sent for a stored "1" stays as it is because its key is Own, not
        // Flag.
        static const forms::SendRules rules = {{"d", forms::Sent::Text}, {"c", forms::Sent::Text}, {"g", forms::Sent::Flag},
                                               {"n", forms::Sent::Text}, {"m", forms::Sent::Own},  {"x", forms::Sent::Text},
                                               {"l", forms::Sent::Own},  {"f", forms::Sent::Own}};
        // Changes the fields in place, so the object compared below is the very body that would be
        // sent.
        forms::keepUntouched(rules, testsupport::objectOf(record.toStdString()), testsupport::objectOf(filled.toStdString()), fields);
        QCOMPARE(json::serialize(boost::json::value(fields)), json::serialize(json::parse(sent.toStdString()).value()));
    }

    // Of the refreshed pages of the model written, the row with the record's id: another model's row with
    // the same id is never taken, even when no page of the model was refreshed.
    void cachedRowOfTheModel()
    {
        // No server is started, as the lookup reads only pages that are already in the local
        // cache.
        testsupport::World world({.user = {}, .server = false});
        QVERIFY(world.ready());
        QCoro::waitFor(HiveService::writeData(
            QStringLiteral("TaskF0P1"),
            json::parse(std::string_view(R"({"data":{"data":[{"id":1,"title":"Call back","employees":[{"id":4}]}]}})")).value(),
            session::Work::now()));
        // Both pages hold a row with id 1, and here it comes second, after id 2. Taking the first
        // row of a page, or the first id 1 of any page, would therefore give a wrong record.
        QCoro::waitFor(HiveService::writeData(
            QStringLiteral("TeamF0P1"),
            json::parse(
                std::string_view(
                    R"({"data":{"data":[{"id":2,"name":"Sales"},{"id":1,"name":"Field","team description":"On site","employees":[]}]}})"))
                .value(),
            session::Work::now()));
        const auto sent = testsupport::objectOf(R"({"name":"Field","team description":"On site","employees":[4]})");
        const QString team = QStringLiteral("Team");
        // The task page is listed first on purpose: its row 1 has to be passed over for the one on
        // the team page.
        const auto row = forms::cachedRow({QStringLiteral("TaskF0P1"), QStringLiteral("TeamF0P1")}, team, QStringLiteral("1"), sent);
        QVERIFY(row);
        QCOMPARE(json::textOf(row->at("name")), QStringLiteral("Field"));
        // No match is an empty result and not an error, whether the id is on no row of the page
        // or, as in the next check, the page was never cached.
        QVERIFY(!forms::cachedRow({QStringLiteral("TeamF0P1")}, team, QStringLiteral("9"), sent));
        QVERIFY(!forms::cachedRow({QStringLiteral("NoSuchPage")}, team, QStringLiteral("1"), sent));
        // Only another model's page refreshed: its row 1 holds none of the sent keys, and is still not the team.
        QVERIFY(!forms::cachedRow({QStringLiteral("TaskF0P1")}, team, QStringLiteral("1"), sent));
        // Without a model name no page can be told to belong to the record, so nothing is returned
        // although the page does hold a row 1.
        QVERIFY(!forms::cachedRow({QStringLiteral("TeamF0P1")}, QString(), QStringLiteral("1"), sent));
    }

    // One wheel step over an unfocused drop-down or spin box leaves its value; a focused one takes it.
    void wheelTakenOnlyWhenFocused()
    {
        auto root = testsupport::makeRoot(QSize(600, 600));
        root->setHome(new QWidget);
        testsupport::settle();
        auto* form = new NoteForm;
        auto pushing = root->navigator()->push(form);
        Q_UNUSED(pushing);
        testsupport::settle();
        form->kind->setCurrentIndex(1);
        form->count->setValue(5);
        // Qt gives drop-downs and spin boxes the WheelFocus policy by default, under which
        // scrolling over one also focuses it. StrongFocus leaves focus to clicks and the Tab key,
        // and the guard depends on that.
        QCOMPARE(form->kind->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(form->count->focusPolicy(), Qt::StrongFocus);
        // Both values stand away from the ends of their ranges, so a step that was taken would
        // show: the index would become 2 and the count 6.
        wheel(form->kind, -120);
        wheel(form->count, 120);
        QCOMPARE(form->kind->currentIndex(), 1);
        QCOMPARE(form->count->value(), 5);

        // A widget has keyboard focus only inside the active window, so the window is activated
        // first and the focus waited for. The same wheel step then has to raise 5 to 6.
        root->activateWindow();
        form->count->setFocus();
        QTRY_VERIFY(form->count->hasFocus());
        wheel(form->count, 120);
        QCOMPARE(form->count->value(), 6);
    }

    // The picker opens on today's local date, or on a stored time's local date.
    void pickerOpensOnLocalDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("shown");
        QTest::addColumn<QDate>("day");
        // Auckland is 13 hours ahead of UTC in December, so 00:30 on the 15th is 11:30 on the 14th
        // in UTC. A picker that took the UTC date would open on the 14th.
        const QDateTime justAfterMidnight(QDate(2026, 12, 15), QTime(0, 30), Qt::LocalTime);
        QTest::newRow("today") << justAfterMidnight << QDateTime() << QDate(2026, 12, 15);
        QTest::newRow("today set in UTC") << justAfterMidnight.toUTC() << QDateTime() << QDate(2026, 12, 15);
        QTest::newRow("stored UTC time") << justAfterMidnight << justAfterMidnight.toUTC() << QDate(2026, 12, 15);
        // A stored time earlier than the picker's range opens it on the first day it offers, 1
        // January 2000, and not on the stored 1990 date.
        QTest::newRow("before the first day") << justAfterMidnight << QDateTime(QDate(1990, 1, 1), QTime(12, 0)) << QDate(2000, 1, 1);
    }
    void pickerOpensOnLocalDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, shown);
        QFETCH(QDate, day);
        // If the zone had not taken effect, local and UTC dates would agree and the rows would
        // pass without proving anything.
        QVERIFY(now.toUTC().date() != QDate(2026, 12, 15)); // the zone is east of UTC
        Clock::setNow(now);
        ui::DatePick pick;
        // A row without a stored time leaves this unset, so the picker has to fall back on the
        // clock set above.
        if (shown.isValid())
            pick.shown = shown;
        QCOMPARE(ui::pickerStartDate(pick), day);
    }
};

// Supplies the program's entry point for the test class. The moc include after it is needed
// because a class with Q_OBJECT is declared in this source file and not in a header.
QUENRIDGE_TEST_MAIN(TestFormScreen)
#include "tst_form_screen.moc"
