// The shared widgets of the module screens: the note view, the phone field, the send-fax and send-SMS
// buttons, the back request, the filter editor with its selection dialog, and the filter chips.

#include "test_main.h"
#include "core/channels.h"
#include "core/route_registry.h"
#include "plugin_api.h"
#include "scratch_stores.h"
#include "screenshot.h"
#include "shared/screen_parts/filter_chips.h"
#include "ui/navigator.h"
#include "ui/dialogs.h"
#include "ui/root.h"
#include "ui/toast.h"
#include "shared/screen_parts/phone_number.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/filters/filter_chip_row.h"
#include "widgets/filters/filter_editor_base.h"
#include "widgets/formFields/phone_number_field.h"
#include "widgets/html/note_html_view.h"

#include <algorithm>

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

using testsupport::SignedInSession;

namespace {

// A small picture in solid red. The colour matters in notePictures(), where a red image would
// prove that a file was read and a transparent one that it was not.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Delivers the mouse's Back button straight to the navigator. sendEvent() returns after the event
// has been handled, so the caller can check the depth at once; work started by a timer still has
// to be waited for.
void sendBack(ui::Navigator* navigator)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::BackButton, Qt::BackButton, Qt::NoModifier);
    QCoreApplication::sendEvent(navigator, &press);
}

// A screen that answers the back request as the SMS conversation does: refresh, then close once.
class RefreshingScreen : public QWidget, public ui::BackRequestHandler {
public:
    int refreshes = 0;
    // Set by the first request and never cleared, as the screen is about to be removed. A second
    // Back is still answered as Handled; declining it would leave the request open to the
    // navigator's own handling.
    bool closing = false;
    Answer backRequested() override
    {
        if (closing)
            return Answer::Handled; // already on its way out: nothing more
        closing = true;
        ++refreshes;
        // The 50 ms keep the screen alive long enough for a second Back to arrive while it is
        // closing. Passing this as the context object cancels the call if the screen is destroyed
        // first.
        QTimer::singleShot(50, this, [this] {
            if (auto* navigator = ui::Navigator::of(this))
                navigator->removeRouteOf(this);
        });
        return Answer::Handled;
    }
};

// The order of the fields matters to editorBody(), which picks them by box index. Index 0 is the
// "Select ..." entry, so "updated_at" is index 3 of the sorting fields and "list_status" index 2
// of the searching fields.
FilterEditorBase::Config smsConfig()
{
    return {.model = "Chatgroup",
            .criteria = {{"status", "Status", {{"0", "New"}, {"10", "Active"}, {"20", "Finished"}, {"30", "Spam"}}}},
            .sortingFields = {{"ticket_number", "Ticket Number"}, {"created_at", "Created Date"}, {"updated_at", "Updated Date"}},
            .searchingFields = {{"subject", "Subject"}, {"list_status", "Status"}}};
}

// Opens the box's dialog and returns it once the events have settled, or null when no popup came
// up or the popup holds no SelectionDialog. The popup layer owns the dialog, so the pointer must
// not be used after the dialog closes.
SelectionDialog* openSelection(ui::Navigator* navigator, MultiSelectBox* box)
{
    box->openDialog();
    testsupport::settle();
    auto* popup = navigator->topPopup();
    return popup ? popup->findChild<SelectionDialog*>() : nullptr;
}

} // namespace

// Drives the widgets inside a real root and navigator, against a devserver, with the URL launcher
// replaced by a recorder. Tests read results from three places: the navigator's depth and popups,
// the requests the server received, and the launched list.
class TestSharedWidgets : public QObject {
    Q_OBJECT
    SignedInSession session;
    // Owns the window and, through it, the screens pushed on the navigator. It has to go before
    // the session, because those widgets use the session's server and stores.
    std::unique_ptr<ui::Root> root;
    // Addresses handed to the URL launcher since init(), in order. An empty list proves that a
    // click opened nothing outside the app.
    QList<QString> launched;

    // Looked up on each call, since init() builds a new root for each test.
    ui::Navigator* navigator() { return ui::Navigator::of(root.get()); }

    // A failing QVERIFY in a helper returns only from the helper. The test is marked as failed,
    // but the calling slot still runs on.
    void setPermissions(const QString& list) { QVERIFY(QCoro::waitFor(CacheHelper::saveData("permissions", list, session::Work::now()))); }

private slots:
    void init()
    {
        session.open();
        root = testsupport::makeRoot(QSize(800, 700));
        // Gives the screens under test something to close back to; a depth of one less than before
        // can then be checked.
        navigator()->push(new QWidget, "Home");
        launched.clear();
        // The handler records the address and reports success, so nothing opens on the machine
        // that runs the test and the caller still gets its reply.
        channels::messenger().setMethodHandler(plugins::kUrlLauncherChannel,
                                               [this](const std::string&, const boost::json::value& arguments, engine::Reply reply) {
                                                   launched << json::textOf(arguments.at("url"));
                                                   reply(engine::MethodResult::success(true));
                                               });
        // The user id that the filter editor puts in "user_id"; editorBody() replaces it with 7 to
        // see it arrive.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("id", qint64(1), session::Work::now())));
    }
    void cleanup()
    {
        // The handler holds this, so it is taken off the messenger first. The widgets follow, and
        // the session they depend on is closed last.
        channels::messenger().setMethodHandler(plugins::kUrlLauncherChannel, {});
        root.reset();
        session.close();
    }

    // Pictures come only from the tenant's scheme, host and port; nothing else is asked for.
    void notePictures()
    {
        auto other = testsupport::startDevServer();
        const QByteArray png = pngBytes();
        // The other server offers the same picture, so a request sent there would succeed and be
        // recorded. Its empty request list then means that nothing was asked for, not that the
        // route was missing.
        for (auto* server : {session.server, other.get()})
            server->route("GET", "storage/pic.png",
                          [png](const devserver::Request&) { return devserver::Response::text(200, png, "image/png"); });
        const QString tenant = session.server->baseUrl();
        const QString port = QString::number(session.server->port());
        QTemporaryFile local;
        QVERIFY(local.open());
        local.write(png);
        local.flush();
        // Five sources, of which just the first may be fetched: a relative one, the same port
        // under the name localhost, the other server's port, https on the tenant's port, and a
        // local file. %1 is the tenant's port, %2 the other server's address and %3 the file's
        // URL.
        const QString html = QStringLiteral(
                                 "<p>Note <img src=\"storage/pic.png\"> <img src=\"http://localhost:%1/storage/pic.png\">"
                                 " <img src=\"%2storage/pic.png\"> <img src=\"https://127.0.0.1:%1/storage/pic.png\"> <img src=\"%3\"></p>")
                                 .arg(port, other->baseUrl(), QUrl::fromLocalFile(local.fileName()).toString());
        auto* view = new NoteHtmlView(html);
        QCOMPARE(view->tenantBase(), QUrl(tenant));
        view->resize(400, 200);
        view->show();
        QTRY_COMPARE(session.server->requestsTo("storage/pic.png").size(), 1);
        // Leaves time for a second request to arrive. Without the pause the count of 1 could be
        // read before a wrongly allowed picture had been asked for.
        testsupport::settle(200);
        QCOMPARE(session.server->requestsTo("storage/pic.png").size(), 1); // localhost and https not asked
        QVERIFY(other->requestsTo("storage/pic.png").isEmpty());
        QVERIFY(view->document()->resource(QTextDocument::ImageResource, QUrl(tenant + "storage/pic.png")).isValid());
        const QVariant file = view->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(local.fileName()));
        // Never read: the blank stand-in, not the file's red picture.
        const QImage standIn = file.value<QImage>();
        // A plain QVERIFY that the resource is missing would not do, since the view supplies a
        // picture for refused sources too. One transparent pixel can be told from the 8 by 8 red
        // image in the file.
        QVERIFY(file.toByteArray().isEmpty() && standIn.size() == QSize(1, 1) && standIn.pixelColor(0, 0).alpha() == 0);
        delete view;
    }

    void noteLinks_data()
    {
        QTest::addColumn<QString>("href");
        // For http and https this equals the link; javascript, file and mailto are to be dropped
        // without a launch.
        QTest::addColumn<QString>("opened"); // empty: none
        QTest::addRow("https") << "https://example.com/a?b=1"
                               << "https://example.com/a?b=1";
        QTest::addRow("http") << "http://example.com/x"
                              << "http://example.com/x";
        QTest::addRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::addRow("file") << "file:///etc/passwd"
                              << "";
        QTest::addRow("mailto") << "mailto:a@b.c"
                                << "";
    }
    void noteLinks()
    {
        QFETCH(QString, href);
        QFETCH(QString, opened);
        NoteHtmlView view(QStringLiteral("<a href=\"%1\">link</a>").arg(href));
        QSignalSpy pictures(&view, &NoteHtmlView::pictureClicked);
        // Emits the signal that a click on a link would cause, so the test does not depend on
        // where the text is laid out.
        emit view.anchorClicked(QUrl(href));
        testsupport::settle(50);
        QCOMPARE(launched, opened.isEmpty() ? QList<QString>() : QList<QString>{opened});
        // QTextBrowser loads a clicked link into itself by default, which would replace the note.
        // An empty source shows that this did not happen.
        QCOMPARE(view.source(), QUrl()); // the view never follows a link itself
    }

    void notePictureClick()
    {
        const QByteArray png = pngBytes();
        session.server->route("GET", "storage/big.png",
                              [png](const devserver::Request&) { return devserver::Response::text(200, png, "image/png"); });
        NoteHtmlView view("<img src=\"storage/big.png\" width=\"60\" height=\"60\">");
        view.resize(200, 100);
        view.show();
        QSignalSpy clicks(&view, &NoteHtmlView::pictureClicked);
        // The img tag asks for 60 by 60 pixels at the top left of the note, so the point (20, 20)
        // lies inside the picture with room to spare for the document's margin.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks.size(), 1);
        // The signal carries the full address: the relative source from the note has been resolved
        // against the tenant's base.
        QCOMPARE(clicks[0][0].toUrl(), QUrl(session.server->baseUrl() + "storage/big.png"));
        QVERIFY(launched.isEmpty());
    }

    void phoneField()
    {
        PhoneNumberField field;
        QSignalSpy numbers(&field, &PhoneNumberField::numberChanged);
        QCOMPARE(QString(field.country().iso), QStringLiteral("US"));
        // Spaces, brackets and dashes do not count: this leaves 41655501, eight digits, which the
        // US rule rejects. With 0100 at the end there are ten, and the signal carries "+1"
        // followed by them.
        field.numberEdit()->setText("(416) 555-01");
        QCOMPARE(field.errorText(), QStringLiteral("Invalid Mobile Number"));
        field.numberEdit()->setText("(416) 555-0100");
        QCOMPARE(numbers.last()[0].toString(), QStringLiteral("+14165550100"));
        QCOMPARE(field.errorText(), QString());

        CountryPickerDialog picker("Search country");
        picker.searchEdit()->setText("united");
        QStringList shown;
        // Reads each row's two-letter country code from UserRole, so the checks do not depend on
        // how the row's text is put together.
        for (int i = 0; i < picker.list()->count(); ++i)
            shown << picker.list()->item(i)->data(Qt::UserRole).toString();
        QVERIFY(shown.contains("GB") && shown.contains("US") && !shown.contains("FR"));
        // The search also takes a dialling code, not just a name. The first hit must still carry a
        // two-letter code.
        picker.searchEdit()->setText("44");
        QVERIFY(picker.list()->count() >= 1);
        QCOMPARE(picker.list()->item(0)->data(Qt::UserRole).toString().size(), 2);

        // Changing the country keeps the typed digits and swaps the prefix, "+1" for "+44", and
        // the field reports the new number without any further typing.
        field.setCountry("GB");
        QCOMPARE(numbers.last()[0].toString(), QStringLiteral("+444165550100"));
    }

    void numberButtons_data()
    {
        QTest::addColumn<bool>("fax");
        QTest::newRow("fax") << true;
        QTest::newRow("sms") << false;
    }
    void numberButtons()
    {
        QFETCH(bool, fax);
        setPermissions("[1010]");
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        // The two branches create different classes, so one is cast to the shared base to give the
        // conditional a common type.
        NumberActionButton* button = fax ? static_cast<NumberActionButton*>(new SendFaxUsingNumberWidget("+1 555 0100", "customers"))
                                         : new SendSmsUsingNumberWidget("4165550100", "lead");
        layout->addWidget(button);
        navigator()->push(holder);
        testsupport::settle();
        // Without permission 32010 the widget must leave no gap in a layout, so its size hint and
        // height are checked as well as the hidden button.
        QCOMPARE(button->sizeHint(), QSize(0, 0));
        QVERIFY(!button->button()->isVisible());
        QCOMPARE(button->height(), 0);

        setPermissions("[1010, 32010]"); // read again at the next build
        // Hiding and showing the parent makes the button read the permissions again; changing the
        // stored list alone does not reach a button that is already on screen.
        holder->hide();
        holder->show();
        testsupport::settle();
        QVERIFY(button->button()->isVisible());
        QCOMPARE(button->button()->text(), fax ? QStringLiteral("Send Fax") : QStringLiteral("Send SMS"));
        const int depth = navigator()->depth();
        button->button()->click();
        testsupport::settle();
        QCOMPARE(navigator()->depth(), depth + 1);
        QWidget* form = navigator()->topScreen();
        QCOMPARE(form->objectName(), fax ? QStringLiteral("FaxCreateScreen") : QStringLiteral("SmschatCreateScreen"));
        // The form is opened with its arguments as JSON. The number is handed over as it was
        // given, with its spaces and plus sign, and "source" is the second constructor argument.
        const QString arguments = form->property("routeArguments").toString();
        QCOMPARE(arguments,
                 fax ? QStringLiteral("{\"number\":\"+1 555 0100\",\"source\":\"customers\"}")
                     : QStringLiteral("{\"number\":\"4165550100\",\"source\":\"lead\"}"));
    }

    // Back on a screen that answers it closes that one screen, refreshing once.
    void backRefreshesAndClosesOnce()
    {
        auto* screen = new RefreshingScreen;
        navigator()->push(screen);
        const int depth = navigator()->depth();
        // Turns null when the screen is deleted, which is how the test notices the removal without
        // touching a dead object.
        QPointer<RefreshingScreen> guard(screen);
        sendBack(navigator());
        sendBack(navigator());
        QTRY_VERIFY(!guard);
        QCOMPARE(navigator()->depth(), depth - 1);
        // Longer than the screen's 50 ms timer, so a second removal set off by the second Back
        // would have happened by now and would show as a lower depth.
        testsupport::settle(100);
        QCOMPARE(navigator()->depth(), depth - 1);
    }

    // During a slow save nothing closes; a dialog that a tap beside cannot close stays too.
    void backDuringASlowSave()
    {
        // The 400 ms keep the save open while the Back requests below are tried; an instant answer
        // would close the editor first.
        session.server->setOverride("api/create", {.status = 200, .body = "{\"status\":true}", .delay = std::chrono::milliseconds(400)});
        auto* editor = new FilterEditorBase(smsConfig());
        navigator()->push(editor);
        editor->nameEdit()->setText("Slow");
        editor->saveButton()->click();
        // Must hold as soon as click() returns, before any reply, as this is what makes the editor
        // decline a Back from then on.
        QVERIFY(editor->saving());
        const int depth = navigator()->depth();
        QCOMPARE(navigator()->topScreen(), static_cast<QWidget*>(editor));
        QCOMPARE(editor->backRequested(), ui::BackRequestHandler::Answer::Decline);
        sendBack(navigator());
        QCOMPARE(navigator()->depth(), depth);
        // The bar's Back declines too, and looks it.
        auto* barBack = editor->findChild<QAbstractButton*>(QStringLiteral("backButton"));
        QVERIFY(barBack && !barBack->isEnabled());
        QTest::mouseClick(barBack, Qt::LeftButton);
        QCOMPARE(navigator()->depth(), depth);

        auto* progress = new QLabel("Sending…");
        // Shown over the saving editor, so the next Back is aimed at the dialog. As a tap beside
        // cannot dismiss it, Back must not either; closePopup() from the code still can.
        ui::showDialog(editor, progress, {.barrierDismissible = false});
        testsupport::settle();
        sendBack(navigator());
        QCOMPARE(navigator()->popupCount(), 1);
        ui::closePopup(progress);
        QTRY_COMPARE(navigator()->depth(), depth - 1); // stored: the editor closes by itself
    }

    void editorBody()
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("id", qint64(7), session::Work::now())));
        auto* editor = new FilterEditorBase(smsConfig());
        navigator()->push(editor);
        // A name of two spaces is not treated as empty: it passes the check in save() and is sent
        // without trimming.
        editor->nameEdit()->setText("  ");
        QCOMPARE(editor->criterionBox(0)->shownText(), QStringLiteral("Select Status"));
        // The order of the choice is kept rather than the order of the configuration: "Active" is
        // shown before "New", and the body lists "10" before "0".
        editor->criterionBox(0)->setSelectedIds({"10", "0"});
        QCOMPARE(editor->criterionBox(0)->shownText(), QStringLiteral("Active\nNew"));
        editor->sortingTypeBox()->setCurrentIndex(2);
        // Going back to the first entry must undo the choice of index 2. The body then falls back
        // to "created_at" and "asc", although "ticket_number" comes first in the configured
        // sorting fields.
        editor->sortingTypeBox()->setCurrentIndex(0); // "Select Sorting Type" again: none
        editor->searchEdit()->setText("printer");
        QCOMPARE(
            QString::fromStdString(json::serialize(editor->filterBody())),
            QStringLiteral("{\"name\":\"  \",\"filter_model\":\"App\\\\Models\\\\Chatgroup\",\"user_id\":7,\"filter\":{\"period\":null,"
                           "\"search\":[{\"type\":\"like\",\"value\":\"printer\",\"attribute\":\"subject\"}],"
                           "\"filters\":[{\"value\":[\"10\",\"0\"],\"attribute\":\"status\"}],"
                           "\"sorting\":[{\"attribute\":\"created_at\",\"direction\":\"asc\"}]}}"));
        // With the "Select ..." entry at index 0, index 3 is "updated_at" and index 2 of the
        // search fields is "list_status". Index 2 of the sorting type gives "desc".
        editor->sortingFieldBox()->setCurrentIndex(3);
        editor->searchingFieldBox()->setCurrentIndex(2);
        editor->sortingTypeBox()->setCurrentIndex(2);
        const auto filter = editor->filterBody().at("filter").as_object();
        QCOMPARE(json::textOf(filter.at("sorting").at(0).at("attribute")), QStringLiteral("updated_at"));
        QCOMPARE(json::textOf(filter.at("sorting").at(0).at("direction")), QStringLiteral("desc"));
        QCOMPARE(json::textOf(filter.at("search").at(0).at("attribute")), QStringLiteral("list_status"));

        // Saved: the server gets {"model": "Filter"} and the body; the editor closes.
        const int depth = navigator()->depth();
        QCoro::waitFor(editor->save());
        const auto sent = session.server->requestsTo("api/create");
        QCOMPARE(sent.size(), 1);
        // Checks the start of the raw body, so "model" has to come before the keys of
        // filterBody().
        QVERIFY(sent[0].body.startsWith("{\"model\":\"Filter\",\"name\":\"  \",\"filter_model\""));
        QTRY_COMPARE(navigator()->depth(), depth - 1);
    }

    void editorEmptyNameAndRefusal()
    {
        auto* editor = new FilterEditorBase(smsConfig());
        navigator()->push(editor);
        const int depth = navigator()->depth();
        // The name is still empty, so the click must end in a message box and send nothing. The
        // box is closed through its own button, found by object name.
        editor->saveButton()->click();
        testsupport::settle();
        QCOMPARE(navigator()->popupCount(), 1);
        QVERIFY(navigator()->topPopup()->findChild<QLabel*>());
        QVERIFY(session.server->requestsTo("api/create").isEmpty());
        navigator()->topPopup()->findChild<QPushButton*>("emptyNameOk")->click();
        testsupport::settle();
        QCOMPARE(navigator()->popupCount(), 0);

        session.server->setOverride(
            "api/create", {.status = 422, .body = "{\"message\":\"The name has already been taken.\",\"errors\":{\"name\":[\"taken\"]}}"});
        editor->nameEdit()->setText("Mine");
        editor->criterionBox(0)->setSelectedIds({"20"});
        QCoro::waitFor(editor->save());
        testsupport::settle();
        QCOMPARE(navigator()->depth(), depth); // kept open with every choice
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Mine"));
        QCOMPARE(editor->selectedIds(0), QStringList{"20"});
        // If the flag stayed set after a refusal, the editor would go on declining Back and the
        // user could not leave it.
        QVERIFY(!editor->saving());
        auto* toast = root->findChild<ui::Toast*>();
        QVERIFY(toast);
        // Only the start is compared, which allows the toast to add more after the server's
        // message.
        QVERIFY(toast->findChild<QLabel*>()->text().startsWith("Failed to save filter: The name has already been taken."));

        // A proxy's page is told in a plain sentence, never its markup; a filter stored with a bare JSON
        // answer closes the editor.
        session.server->setOverride(
            "api/create", {.status = 503, .body = "<html><body>503 Service Unavailable</body></html>", .contentType = "text/html"});
        QCoro::waitFor(editor->save());
        const QString said = "Failed to save filter: The server is unavailable right now (error 503). Please try again later.";
        // The toast of the earlier refusal may still be on screen, so all toasts are searched for
        // the new text instead of taking the first one found.
        QTRY_VERIFY(std::ranges::any_of(root->findChildren<ui::Toast*>(), [&said](const ui::Toast* shown) {
            return shown->findChild<QLabel*>() && shown->findChild<QLabel*>()->text() == said;
        }));
        QCOMPARE(navigator()->depth(), depth);
        // No status is given, so the override's default applies, and the bare JSON value true is
        // enough to count as stored.
        session.server->setOverride("api/create", {.body = "true"});
        QCoro::waitFor(editor->save());
        QTRY_COMPARE(navigator()->depth(), depth - 1);
    }

    void selectionDialog()
    {
        auto* editor = new FilterEditorBase(smsConfig());
        navigator()->push(editor);
        MultiSelectBox* box = editor->criterionBox(0);
        box->setSelectedIds({"30"});

        // Ticks survive the search; "Done" hands the working copy back.
        SelectionDialog* dialog = openSelection(navigator(), box);
        QVERIFY(dialog);
        QCOMPARE(dialog->shownLabels().size(), 4);
        dialog->setTicked("Active", true);
        // The search ignores case and matches inside the label: "NE" leaves "New" alone out of the
        // four.
        dialog->searchEdit()->setText("NE");
        QCOMPARE(dialog->shownLabels().size(), 1);
        // Ticked while the others are filtered out. The ticks on "Active" and "Spam" must not be
        // lost when the list is narrowed and widened again.
        dialog->setTicked("New", true);
        dialog->searchEdit()->clear();
        QCOMPARE(dialog->shownLabels().size(), 4);
        QVERIFY(dialog->isTicked("Active") && dialog->isTicked("Spam"));
        QCOMPARE(box->selectedIds(), QStringList{"30"}); // nothing handed back yet
        dialog->done();
        testsupport::settle();
        // The ids come back in the order they were ticked, after the one that was already chosen:
        // 30, then 10, then 0.
        QCOMPARE(box->selectedIds(), (QStringList{"30", "10", "0"}));

        // A tap beside keeps the old choice.
        dialog = openSelection(navigator(), box);
        dialog->setTicked("Spam", false);
        QWidget* layer = navigator()->topPopup();
        // The point (2, 2) is in the corner of the popup layer, beside the dialog. "Spam" was
        // unticked just before, so an unchanged choice proves that the working copy was thrown
        // away.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
        testsupport::settle();
        QCOMPARE(navigator()->popupCount(), 0);
        QCOMPARE(box->selectedIds(), (QStringList{"30", "10", "0"}));
    }

    void chips()
    {
        // Removes the filters that are already in the store, so the counts below refer only to the
        // two added here.
        session.server->store().records("Filter").clear();
        const auto userId = session.server->store().user("admin")->at("data").at("id");
        // Adds a saved filter straight to the devserver's store and returns its id. The empty
        // search value and the empty "priority" list are there on purpose: the query built from
        // the filter must leave both out.
        const auto add = [&](const char* name, const boost::json::array& status) {
            boost::json::object record{{"name", name},
                                       {"filter_model", "App\\Models\\Ticket"},
                                       {"user_id", userId},
                                       {"filter",
                                        {{"period", nullptr},
                                         {"search", boost::json::array{{{"type", "like"}, {"value", ""}, {"attribute", "subject"}}}},
                                         {"filters",
                                          boost::json::array{{{"value", status}, {"attribute", "status"}},
                                                             {{"value", boost::json::array()}, {"attribute", "priority"}}}},
                                         {"sorting", boost::json::array()}}}};
            return json::textOf(session.server->store().create("Filter", record).at("id"));
        };
        const QString open = add("Open", {"10"});
        const QString mine = add("Mine", {"20", "30"});

        SavedFilterChips chips("Ticket");
        QCoro::waitFor(chips.load(session.token));
        QCOMPARE(chips.filters().size(), std::size_t(2));
        QCOMPARE(chips.activeId(), QStringLiteral("0")); // none reported active: "All"
        FilterChipRow row(&chips);
        QVERIFY(row.chip("0") && row.chip(open) && row.chip(mine));

        // Apply: that chip alone, with the list's own model; the body keeps only non-empty criteria.
        row.chip(mine)->click();
        // The click only starts the request, so its arrival has to be waited for.
        QTRY_COMPARE(session.server->requestsTo("api/setActiveFilter").size(), 1);
        const auto activate = session.server->requestsTo("api/setActiveFilter")[0];
        // This call takes the short name "Ticket", whereas the stored filter and the reset call
        // below use "App\Models\Ticket".
        QCOMPARE(activate.query.queryItemValue("filter_model"), QStringLiteral("Ticket"));
        QCOMPARE(activate.query.queryItemValue("filter_id"), mine);
        QCOMPARE(chips.activeId(), mine);
        // The cache key is made of the model, "F" with the filter's id, and "P" with the page, so
        // each filter has cached pages of its own.
        QCOMPARE(chips.dataKey(), "TicketF" + mine + "P1");
        QCOMPARE(QString::fromStdString(json::serialize(chips.query().toMap())),
                 QStringLiteral("{\"model\":\"Ticket\",\"page\":1,\"filters\":[{\"value\":[\"20\",\"30\"],\"attribute\":\"status\"}]}"));

        // Reset: "All", id "0", on the server too.
        QTRY_VERIFY(row.chip("0"));
        row.chip("0")->click();
        QTRY_COMPARE(session.server->requestsTo("api/resetAllFilter").size(), 1);
        // Fully decoded because the backslashes travel percent-encoded in the query and would not
        // compare equal otherwise.
        QCOMPARE(session.server->requestsTo("api/resetAllFilter")[0].query.queryItemValue("filter_model", QUrl::FullyDecoded),
                 QStringLiteral("App\\Models\\Ticket"));
        QCOMPARE(chips.activeId(), QStringLiteral("0"));
        QCOMPARE(chips.dataKey(), QStringLiteral("TicketF0P1"));

        // A refused delete brings the chip back where it was.
        session.server->setOverride("api/deleteFilter", {.status = 403, .body = "{\"message\":\"Forbidden\"}"});
        const WriteOutcome refused = QCoro::waitFor(chips.remove(session.token, open));
        QVERIFY(refused.refused());
        // "Open" was added first and must return to position 0, not to the end of the list, when
        // the server refuses the delete.
        QCOMPARE(json::textOf(chips.filters().at(0).at("id")), open);
        QTRY_VERIFY(row.chip(open));
        // With the override gone the devserver handles the same delete itself, which leaves only
        // "Mine".
        session.server->clearOverride("api/deleteFilter");
        QVERIFY(QCoro::waitFor(chips.remove(session.token, open)).stored());
        QCOMPARE(chips.filters().size(), std::size_t(1));
    }
};

// As the class carries Q_OBJECT and lives in this .cpp file, its moc output is included after it.
QUENRIDGE_TEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
