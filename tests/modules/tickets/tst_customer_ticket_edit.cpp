// The customer portal's ticket forms against the devserver, signed in as the seeded customer: the edit
// form as it opens a record and what its save sends; stored pictures taken out, a later pick replacing a
// photo, a refused and a missing picture left out and named; and, for the create and the edit form alike,
// a refused, failed or unreachable save keeping the form with its input, after which the retry uploads only
// what is not stored yet and the list or the details show the ticket; a form closed mid-save leaves no
// progress dialog behind.
#include "test_main.h"
#include "core/channels.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/customer_ticket/customer_ticket_create_screen.h"
#include "modules/customer_ticket/customer_ticket_details_screen.h"
#include "modules/customer_ticket/customer_ticket_edit_screen.h"
#include "modules/customer_ticket/customer_ticket_view_screen.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/tickets_module.h"
#include "plugin_api.h"
#include "shared/pictures/picture_loader.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "ticket_form_fixture.h"
#include "world.h"

#include <devserver.h>
#include <endpoints/multipart.h>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

// A real 40 by 30 PNG in one flat colour, so that a thumbnail can decode it; the plain bytes that
// makeFile writes by default would not do for that. The returned path goes to addCaptured or into
// the picker's answer.
QString makePicture(const testsupport::World& world, const QString& name)
{
    const QString path = world.filePath(name);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    picture.save(path, "PNG");
    return path;
}

// The customer's ticket that the list shows first.
RecordMap firstTicket(const testsupport::World& world)
{
    // `contains` is asked first because `at` throws on a missing key. The id has to be a JSON
    // number: a creator stored as the text "3" would not compare equal. The record is returned as
    // a copy, so a test may change it without touching the store.
    for (const auto& entry : world.server().store().records(QStringLiteral("Ticket")))
        if (entry.as_object().contains("creator_id") && entry.at("creator_id") == boost::json::value(3))
            return entry.as_object();
    return {};
}

using Shown = testsupport::ShownScreen<CustomerTicketEditScreen>;

// The root alone: the edit forms are opened on it later (openEdit).
Shown showRoot(QSize size = QSize(1000, 1100), const QString& locale = QStringLiteral("en"))
{
    Shown shown;
    shown.root = testsupport::rootFor({.size = size, .locale = locale}, shown.barsShown);
    return shown;
}

// The edit form on the record, pushed over what is shown (a blank home at first).
CustomerTicketEditScreen* openEdit(Shown& shown, const RecordMap& record)
{
    // A blank home goes in only while the navigator is empty. A second call in the same test
    // therefore pushes its form over what is there, and a form that closes after its save has a
    // screen to return to.
    if (!shown.root->navigator()->topScreen())
        shown.root->setHome(new QWidget);
    auto* form = new CustomerTicketEditScreen(record);
    // The push is not waited for: the form is returned at once, and the callers wait themselves
    // for its lookups or for its leaving the top of the navigator.
    QCoro::Task<QVariant> pushed = shown.root->navigator()->push(form);
    Q_UNUSED(pushed);
    return form;
}

// A lookup has settled once its field has choices or shows a notice in their place. No choices and
// no notice means the reply is still out. A refused type lookup, for example, leaves the count at
// 0 but sets a notice, so it counts as settled.
bool lookupsSettled(const CustomerTicketEditScreen* form)
{
    for (const char* label : {"Types", "Priority"})
        if (form->choiceField(QLatin1String(label))->count() == 0 && form->choiceNotice(QLatin1String(label)).isEmpty())
            return false;
    return true;
}

// The keys come in the order the object holds them, which for a parsed body is the order they were
// sent in. Comparing the result with a list therefore checks the order as well as the names.
QStringList keysOf(const boost::json::object& object)
{
    QStringList keys;
    for (const auto& entry : object)
        keys << QString::fromStdString(std::string(entry.key()));
    return keys;
}

// File names in the order the server got the requests, refused uploads included. A request without
// an "image" part adds no name, so the list can be shorter than the number of requests.
QStringList uploadedNames(const devserver::Server& server)
{
    QStringList names;
    for (const auto& request : server.requestsTo(QStringLiteral("api/upload-image")))
        if (const auto part = devserver::multipart::part(request, "image"))
            names << QString::fromUtf8(part->fileName);
    return names;
}

} // namespace

// Every test builds its own World, so requests, overrides and stored changes do not carry over to
// the next one. The World is declared before the shown root, which means the root and its forms
// are destroyed first, while the server object still exists.
class TestCustomerTicketEdit : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test function, so the module is registered before a
    // form is built.
    void initTestCase() { tickets::registerModule(); }

    // What the form shows of a record and sends back when saved without a change. A null in `changes`
    // takes the key out of the record.
    void opening_data()
    {
        // `changes` is laid over the first ticket, `key` names the one field of the sent body that
        // the row looks at, and `sent` is the JSON expected there. `priorityChosen` tells whether
        // the priority field has a current choice.
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("priorityChosen");
        // The markup stands in the field as literal text and goes back character for character:
        // neither the tags nor the &amp; are escaped again or turned into rich text.
        QTest::newRow("stored markup kept") << QByteArray(R"({"content":"<p>Paper <b>jam</b> &amp; smoke</p>","priority":2})") << "content"
                                            << QByteArray(R"("<p>Paper <b>jam</b> &amp; smoke</p>")") << true;
        // With the key gone from the record nothing is selected, yet the body still carries
        // "priority", as an empty text.
        QTest::newRow("no priority") << QByteArray(R"({"priority":null})") << "priority" << QByteArray(R"("")") << false;
        // 7 matches none of the offered priorities, so the field stays without a choice. The
        // stored value is still sent, so saving does not wipe it, but as the text "7" and not as a
        // number.
        QTest::newRow("unknown priority held") << QByteArray(R"({"priority":7})") << "priority" << QByteArray(R"("7")") << false;
        QTest::newRow("type held") << QByteArray(R"({"list_ticket_types":"support","priority":3})") << "list_ticket_types"
                                   << QByteArray(R"("support")") << true;
        // A value of an unexpected kind leaves the values after it as they are.
        QTest::newRow("subject a number") << QByteArray(R"({"subject":42,"content":{"html":"x"},"images":["tickets/a.png"]})") << "images"
                                          << QByteArray(R"(["tickets/a.png"])") << true;
    }
    void opening()
    {
        QFETCH(QByteArray, changes);
        QFETCH(QString, key);
        QFETCH(QByteArray, sent);
        QFETCH(bool, priorityChosen);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        RecordMap record = firstTicket(world);
        // The row's JSON is checked before use, because the loop below needs an object; a typing
        // error in a row then fails here.
        const auto parsed = json::parse(changes);
        QVERIFY(parsed && parsed->is_object());
        for (const auto& change : parsed->as_object()) {
            if (change.value().is_null())
                record.erase(change.key());
            else
                record[change.key()] = change.value();
        }
        auto shown = showRoot();
        auto* form = openEdit(shown, record);
        QTRY_VERIFY(lookupsSettled(form));
        const auto* subject = record.if_contains("subject");
        QCOMPARE(form->subjectField()->text(), json::textOf(*subject));
        const auto* content = record.if_contains("content");
        // An object or array is expected to show as an empty field; text and numbers show as their
        // text. The last row stores an object here.
        QCOMPARE(form->contentField()->toPlainText(), content && !content->is_structured() ? json::textOf(*content) : QString());
        QCOMPARE(form->findChildren<QWidget*>("storedImageRow").size(), ticketparts::texts(record, "images").size());
        // A combo box without a selection has the index -1, so this is false for the missing and
        // for the unknown priority.
        QCOMPARE(form->choiceField("Priority")->currentIndex() >= 0, priorityChosen);
        QCOMPARE(form->choiceField("Types")->currentData().toString(), ticketparts::textAt(record, "list_ticket_types"));

        // Nothing was edited, so what goes out is what the form made of the record alone. waitFor
        // runs the event loop until the save has finished, so the request can be looked up right
        // after it.
        QCoro::waitFor(form->updateTicket());
        const auto edits = world.server().requestsTo("api/edit");
        QCOMPARE(edits.size(), 1);
        // The model and the id travel in the query. The body holds the five form fields and no id,
        // which the key list below pins down together with their order.
        QCOMPARE(edits.first().query.queryItemValue("model"), QStringLiteral("CustomerTicket"));
        QCOMPARE(edits.first().query.queryItemValue("id"), ticketparts::textAt(record, "id"));
        const auto body = edits.first().json()->as_object();
        QCOMPARE(keysOf(body), (QStringList{"images", "subject", "content", "list_ticket_types", "priority"}));
        // Both sides are compared as parsed JSON, so the kind of value counts: the text "7" does
        // not equal the number 7.
        QCOMPARE(body.at(key.toStdString()), *json::parse(sent));
        // Stored pictures go back as their paths in the body and are not uploaded a second time.
        QVERIFY(world.server().requestsTo("api/upload-image").isEmpty());
        // Only the address is compared. The form may already be deleted once its route is gone, so
        // it must not be dereferenced after this point.
        QTRY_VERIFY(shown.root->navigator()->topScreen() != form);
        QCOMPARE(shown.bars().value(0), QStringLiteral("Updated successfully"));
    }

    // A content that is not a text: a number shows as its text, an object or null as nothing; each goes
    // back as stored unless the user changed the text.
    void oddContent_data()
    {
        // `stored` replaces the ticket's content, `shown` is what the field must then hold, and
        // `sent` is the content expected in the body after the optional typing.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("typed"); // null: left as opened
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("sent");
        // An untouched number goes back as the number 42, although the field shows it as text.
        // Once edited, as in the next row, it goes back as the text "43".
        QTest::newRow("number") << QByteArray("42") << QString() << "42" << QByteArray("42");
        QTest::newRow("number changed") << QByteArray("42") << "43"
                                        << "42" << QByteArray(R"("43")");
        // The field is empty here, but it was not edited, so the stored object is sent and not the
        // empty text. Without that, merely saving would lose the content.
        QTest::newRow("object") << QByteArray(R"({"html":"<p>x</p>"})") << QString() << "" << QByteArray(R"({"html":"<p>x</p>"})");
        QTest::newRow("object replaced") << QByteArray(R"({"html":"<p>x</p>"})") << "Paper jam"
                                         << "" << QByteArray(R"("Paper jam")");
        // Unlike the untouched object, a stored null goes back as an empty text and not as null.
        QTest::newRow("null") << QByteArray("null") << QString() << "" << QByteArray(R"("")");
    }
    void oddContent()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, sent);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        RecordMap record = firstTicket(world);
        // Assigned directly, so that the null row leaves a real null in the record; the loop in
        // opening() would take the key out.
        record["content"] = *json::parse(stored);
        auto root = showRoot();
        auto* form = openEdit(root, record);
        QTRY_VERIFY(lookupsSettled(form));
        QCOMPARE(form->contentField()->toPlainText(), shown);
        // Null marks the rows without typing; an empty but non-null text would count as clearing
        // the field.
        if (!typed.isNull())
            form->contentField()->setPlainText(typed);
        QCoro::waitFor(form->updateTicket());
        const auto edits = world.server().requestsTo("api/edit");
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().json()->as_object().at("content"), *json::parse(sent));
    }

    // A failed or empty lookup shows in place of its list; the record's value is still sent.
    void lookupNotices_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("notice");
        // The notice is checked by its beginning, so this row does not depend on the error text
        // that follows the prefix.
        QTest::newRow("refused") << 500 << QByteArray("{}") << "Error: ";
        // A successful reply without entries must also give a notice; otherwise lookupsSettled
        // would go on waiting for choices that do not come.
        QTest::newRow("empty") << 200 << QByteArray(R"({"data":{}})") << "No data found";
    }
    void lookupNotices()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, notice);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // Set before the form opens, since the form starts its lookups without being asked by the
        // test.
        world.server().setOverride("api/getTicketTypes", {.status = status, .body = reply});
        auto shown = showRoot();
        const RecordMap record = firstTicket(world);
        auto* form = openEdit(shown, record);
        QTRY_VERIFY(lookupsSettled(form));
        QVERIFY(form->choiceNotice("Types").startsWith(notice));
        // One failed lookup must not show up at the other field, whose own list has loaded.
        QCOMPARE(form->choiceNotice("Priority"), QString());
        QCoro::waitFor(form->updateTicket());
        // The type list has no choice that could stand for the stored value, so this shows that
        // the value comes from the record and is not lost with the lookup.
        QCOMPARE(world.server().requestsTo("api/edit").first().json()->at("list_ticket_types"), record.at("list_ticket_types"));
    }

    // An empty subject: its message, nothing sent, the form open. Another customer's ticket is refused.
    void refusals()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto shown = showRoot();
        RecordMap record = firstTicket(world);
        auto* form = openEdit(shown, record);
        // The lookups are not waited for: the subject check has to stop the save whatever state
        // they are in.
        form->subjectField()->clear();
        QCoro::waitFor(form->updateTicket());
        QCOMPARE(form->subjectError(), QStringLiteral("Please enter a subject"));
        QVERIFY(!shown.root->findChild<QWidget*>("updatingDialog"));
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());

        // Ticket 20 was created by someone else: refused, unchanged, the form open.
        const RecordMap others = *world.server().store().find("Ticket", "20");
        // This form lies over the first one, which is still open. The first save sent nothing, so
        // the single edit request counted below belongs to this form.
        auto* other = openEdit(shown, others);
        other->subjectField()->setText(QStringLiteral("Mine now"));
        QCoro::waitFor(other->updateTicket());
        QCOMPARE(world.server().requestsTo("api/edit").size(), 1);
        QCOMPARE(shown.root->navigator()->topScreen(), other);
        QVERIFY(shown.bars().value(0).startsWith(QStringLiteral("Failed to update CustomerTicket: ")));
        // `others` was copied before the attempt, so comparing it with the store shows whether the
        // refused subject got through.
        QCOMPARE(ticketparts::textAt(*world.server().store().find("Ticket", "20"), "subject"), ticketparts::textAt(others, "subject"));
    }

    // Taking a picture out, or adding one, leaves the other rows as they are: nothing is built, fetched
    // or decoded again.
    void rowsStay()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        RecordMap record = firstTicket(world);
        record["images"] = boost::json::array{"tickets/kept-one.png", "tickets/kept-two.png"};
        auto shown = showRoot();
        auto* form = openEdit(shown, record);
        form->attachments()->addCaptured(false, makePicture(world, "a.png"));
        form->attachments()->addCaptured(false, makePicture(world, "b.png"));
        // Looked up anew at each call, because rows and their thumbnails come and go during the
        // test.
        const auto thumbs = [form] { return form->findChildren<ticketparts::MediaThumbnail*>(); };
        // Two stored and two new pictures make four thumbnails. A failed one counts as finished
        // too, since what matters is that no fetch or decode is still running when the counters
        // are read.
        QTRY_VERIFY(thumbs().size() == 4 && std::ranges::all_of(thumbs(), [](auto* t) { return t->isLoaded() || t->hasFailed(); }));
        // The loader is shared and its counters may already stand above zero, so the test checks
        // differences from these two readings and not absolute numbers.
        const pictures::Loader& loader = pictures::Loader::shared();
        const int fetches = loader.fetchCount();
        const int decodes = loader.decodeCount();
        // The row widgets are kept as pointers. Comparing them later proves that the same widgets
        // survived, which equal counts alone would not show if the rows were rebuilt.
        const QList<QWidget*> stored = form->findChildren<QWidget*>("storedImageRow");
        const QList<QWidget*> fresh = form->findChildren<QWidget*>("newImageRow");
        QCOMPARE(stored.size(), 2);
        QCOMPARE(fresh.size(), 2);

        stored[0]->findChild<QToolButton*>("removeStoredImage")->click();
        // Gives the removed row time to leave the form before the children are counted again.
        testsupport::settle();
        QCOMPARE(form->storedImages(), QStringList{"tickets/kept-two.png"});
        QCOMPARE(form->findChildren<QWidget*>("storedImageRow"), QList<QWidget*>{stored[1]});
        fresh[0]->findChild<QToolButton*>("removeNewImage")->click();
        testsupport::settle();
        QCOMPARE(form->attachments()->newImages(), QStringList{world.filePath("b.png")});
        QCOMPARE(form->findChildren<QWidget*>("newImageRow"), QList<QWidget*>{fresh[1]});
        form->attachments()->addCaptured(false, makePicture(world, "c.png"));
        QTRY_COMPARE(loader.decodeCount(), decodes + 1); // the new picture only
        testsupport::settle();
        QCOMPARE(form->findChildren<QWidget*>("newImageRow").size(), 2);
        // The surviving row keeps its place in front, and the row for c.png comes after it.
        QCOMPARE(form->findChildren<QWidget*>("newImageRow").first(), fresh[1]);
        QCOMPARE(loader.fetchCount(), fetches);
        // Checked again after settling, since the wait above ends as soon as the count reaches one
        // more and would miss a further decode coming later.
        QCOMPARE(loader.decodeCount(), decodes + 1);
    }

    // A stored picture taken out; a pick replacing an earlier photo; the first of two new pictures refused
    // with 413 and a missing one left out and named; the second stored and sent after the kept one.
    // Taking out every stored picture and adding none sends an empty list.
    void pictures()
    {
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // Stands in for the upload: one.png, or a request without a picture, gets 413, and any
        // other name gets a path made from it. For two.png that is tickets/uploads/two.png, the
        // value expected in the saved list.
        world.server().route("POST", "api/upload-image", [](const devserver::Request& request) {
            const auto part = devserver::multipart::part(request, "image");
            if (!part || part->fileName == "one.png")
                return devserver::Response::json(413, boost::json::object{{"message", "Payload Too Large"}});
            return devserver::Response::json(200, boost::json::object{{"imageUrl", "tickets/uploads/" + part->fileName.toStdString()}});
        });
        RecordMap record = firstTicket(world);
        record["images"] = boost::json::array{"tickets/kept-one.png", "tickets/kept-two.png"};
        auto shown = showRoot();
        auto* form = openEdit(shown, record);
        QCOMPARE(form->findChildren<QWidget*>("storedImageRow").size(), 2);
        form->findChildren<QToolButton*>("removeStoredImage").at(0)->click();
        testsupport::settle();
        QCOMPARE(form->storedImages(), QStringList{"tickets/kept-two.png"});

        FakePicker picker;
        form->attachments()->addCaptured(false, makePicture(world, "photo.png"));
        // The middle path is handed out without a file behind it. It still gets its row in the
        // form and is found missing only when the form is saved.
        picker.picked = {makePicture(world, "one.png"), world.filePath("gone.png"), makePicture(world, "two.png")};
        QCoro::waitFor(form->attachments()->_pickImages());
        // Exactly the picked three remain, so photo.png, added before them, has been replaced and
        // not kept alongside.
        QCOMPARE(form->attachments()->newImages(), picker.picked);
        testsupport::settle();
        QCOMPARE(form->findChildren<QWidget*>("newImageRow").size(), 3);

        QCoro::waitFor(form->updateTicket());
        // one.png is listed because its upload was tried and refused; gone.png is not, because
        // nothing could be sent for it. Neither stops two.png, which comes last, from going up.
        QCOMPARE(uploadedNames(world.server()), (QStringList{"one.png", "two.png"}));
        const auto body = world.server().requestsTo("api/edit").first().json()->as_object();
        QCOMPARE(body.at("images"), (boost::json::value(boost::json::array{"tickets/kept-two.png", "tickets/uploads/two.png"})));
        QTRY_VERIFY(shown.root->navigator()->topScreen() != form);
        // The success comes first, then one message naming both left-out pictures in the order
        // they were picked, whatever the reason for each.
        QTRY_COMPARE(shown.bars(), (QStringList{"Updated successfully", "Not attached: one.png, gone.png"}));

        // The record itself was not changed by the first form, so both stored pictures are there
        // again.
        auto* bare = openEdit(shown, record);
        for (int i = 0; i < 2; ++i) {
            // The first button is looked up anew each time, as the next row moves up. Without
            // settling in between, the row just removed might still be found.
            bare->findChildren<QToolButton*>("removeStoredImage").at(0)->click();
            testsupport::settle();
        }
        QCoro::waitFor(bare->updateTicket());
        // The first save in this test left its own edit request, hence the last one here. The key
        // has to be present with an empty list, which is how the removal reaches the server.
        QCOMPARE(world.server().requestsTo("api/edit").last().json()->at("images"), boost::json::value(boost::json::array()));
    }

    // Each form against each failure: the form stays with its input, nothing is stored; the retry uploads
    // only the pictures not stored yet, stores the ticket, and the list or the details show it.
    void failures_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("firstUploads");    // requests the first attempt sent
        QTest::addColumn<QStringList>("retried"); // the pictures the retry sends
        const QStringList all{"one.png", "two.png", "three.png"};
        for (const bool edit : {false, true}) {
            const char* form = edit ? "edit" : "create";
            // Only the write is refused here. The three uploads before it succeed, so the first
            // attempt sends 3 requests and the retry has no picture left to send.
            for (const char* status : {"422", "500", "429"})
                QTest::addRow("%s %s", form, status) << edit << QString::fromLatin1(status) << 3 << QStringList();
            // With the server away from the start no upload arrives, so the first count is 0 and
            // the retry sends all three.
            QTest::addRow("%s no connection", form) << edit << "offline" << 0 << all;
            // The connection goes at the second upload: two requests were seen, but only one.png
            // was stored. The retry starts at the second name, so two.png and three.png are
            // expected.
            QTest::addRow("%s lost on the second upload", form) << edit << "lost" << 2 << all.mid(1);
        }
    }
    void failures()
    {
        QFETCH(bool, edit);
        QFETCH(QString, failure);
        QFETCH(int, firstUploads);
        QFETCH(QStringList, retried);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto& server = world.server();
        auto shown = showRoot();
        auto* list = new CustomerTicketViewScreen;
        shown.root->setHome(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->loader()->isLoading() && list->proxy()->rowCount() > 0, 10000);

        QWidget* form = nullptr;
        QPointer<CustomerTicketDetailsScreen> details;
        // A copy, because the list may load again during the test. It also serves later to count
        // the pictures the ticket had before.
        RecordMap record = *RecordListModel::recordOf(list->proxy()->index(0, 0));
        const QString id = ticketparts::textAt(record, "id");
        if (edit) {
            details = new CustomerTicketDetailsScreen(record);
            QCoro::Task<QVariant> pushed = shown.root->navigator()->push(details);
            Q_UNUSED(pushed);
            // The edit form is opened through the details screen's own button and not with
            // openEdit, so that the details take part in the save and can show the new subject at
            // the end.
            details->findChild<QToolButton*>("editButton")->click();
            QTRY_VERIFY(qobject_cast<CustomerTicketEditScreen*>(shown.root->navigator()->topScreen()));
            auto* editForm = static_cast<CustomerTicketEditScreen*>(shown.root->navigator()->topScreen());
            QTRY_VERIFY(lookupsSettled(editForm));
            editForm->subjectField()->setText(QStringLiteral("Scanner still jams"));
            form = editForm;
        } else {
            auto* createForm = new CustomerTicketCreateScreen;
            // The test makes this connection itself. It is what reloads the list after the create,
            // and the final check of the first row relies on it.
            connect(createForm, &CustomerTicketCreateScreen::created, list, &CustomerTicketViewScreen::fetchData);
            QCoro::Task<QVariant> pushed = shown.root->navigator()->push(createForm);
            Q_UNUSED(pushed);
            // The choices have to be there first, as setting index 0 on an empty combo box selects
            // nothing.
            QTRY_VERIFY(createForm->typeField()->count() > 0 && createForm->priorityField()->count() > 0);
            createForm->subjectField()->setText(QStringLiteral("Scanner still jams"));
            createForm->typeField()->setCurrentIndex(0);
            createForm->priorityField()->setCurrentIndex(0);
            form = createForm;
        }
        auto* attachments = form->findChild<TicketAttachments*>();
        for (const char* name : {"one.png", "two.png", "three.png"})
            attachments->addCaptured(false, makePicture(world, QLatin1String(name)));
        // Used for both attempts, so the retry is the same call on the same form with nothing
        // entered again.
        const auto save = [&] {
            if (edit)
                QCoro::waitFor(static_cast<CustomerTicketEditScreen*>(form)->updateTicket());
            else
                QCoro::waitFor(static_cast<CustomerTicketCreateScreen*>(form)->createTicket());
        };
        const QString write = edit ? QStringLiteral("api/edit") : QStringLiteral("api/create");
        const qsizetype ticketsBefore = server.store().records("Ticket").size();

        if (failure == QLatin1String("offline"))
            server.goOffline();
        else if (failure == QLatin1String("lost"))
            server.goOfflineAt("api/upload-image", 2);
        else
            server.setOverride(write,
                               {.status = failure.toInt(),
                                .body = failure == QLatin1String("429") ? R"({"message":"Too Many Attempts."})" : R"({"message":"No."})"});
        save();
        QCOMPARE(shown.root->navigator()->topScreen(), form);
        QCOMPARE(form->findChild<QLineEdit*>("subjectField")->text(), QStringLiteral("Scanner still jams"));
        // All three stay listed, even those already uploaded. The form has to remember by itself
        // which ones need no second upload.
        QCOMPARE(attachments->newImages().size(), 3);
        QVERIFY(!shown.root->findChild<ui::AlertDialog*>());
        QCOMPARE(server.requestsTo("api/upload-image").size(), firstUploads);
        QCOMPARE(server.store().records("Ticket").size(), ticketsBefore);
        QVERIFY(ticketparts::textAt(*server.store().find("Ticket", id), "subject") != QStringLiteral("Scanner still jams"));
        QVERIFY(!shown.bars().isEmpty());
        // For 429 the user sees the app's own wording and not the "Too Many Attempts." from the
        // reply.
        if (failure == QLatin1String("429"))
            QCOMPARE(shown.bars().last(), QStringLiteral("Too many attempts. Please wait one minute before trying again."));

        // The failure is lifted before the retry. The recorded requests are cleared as well, so
        // the counts below belong to the second attempt alone.
        server.clearOverrides();
        QVERIFY(server.goOnline());
        server.clearRequests();
        save();
        QCOMPARE(uploadedNames(server), retried);
        QCOMPARE(server.requestsTo(write).size(), 1);
        // The write must name the pictures uploaded in the first attempt too, although they are
        // not sent again. An edit adds the three new ones to those already stored, so a ticket
        // with one picture ends up with four; a create sends three.
        const auto stored = edit ? ticketparts::texts(record, "images").size() : 0;
        QCOMPARE(server.requestsTo(write).first().json()->at("images").as_array().size(), std::size_t(stored + 3));
        QTRY_VERIFY(shown.root->navigator()->topScreen() != form);
        if (edit) {
            // `details` is tested first because the QPointer turns null if the screen has been
            // deleted. The wait covers the reload after the form has closed.
            QTRY_VERIFY_WITH_TIMEOUT(details && details->shown("subject") == QStringLiteral("Scanner still jams"), 10000);
        } else {
            QCOMPARE(server.store().records("Ticket").size(), ticketsBefore + 1);
            // The new ticket is expected in the first row, so this waits until the reloaded list
            // has put it there.
            QTRY_VERIFY_WITH_TIMEOUT(json::textOf(RecordListModel::recordOf(list->proxy()->index(0, 0))->at("subject")) ==
                                         QStringLiteral("Scanner still jams"),
                                     10000);
        }
    }

    // A form closed while its pictures go up takes its progress dialog with it, cancels the upload and
    // sends no ticket.
    void closedWhileSaving_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("edit") << true;
    }
    void closedWhileSaving()
    {
        QFETCH(bool, edit);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // The delay keeps the upload running long enough for the route to be removed in the middle
        // of it.
        world.server().setOverride("api/upload-image",
                                   {.status = 200, .body = R"({"imageUrl":"tickets/late.png"})", .delay = std::chrono::milliseconds(200)});
        auto shown = showRoot();
        QPointer<QWidget> form;
        if (edit) {
            form = openEdit(shown, firstTicket(world));
            static_cast<CustomerTicketEditScreen*>(form.data())->attachments()->addCaptured(false, makePicture(world, "late.png"));
            // Detached and not waited for: the test has to go on while the save is still running.
            detach(static_cast<CustomerTicketEditScreen*>(form.data())->updateTicket());
        } else {
            shown.root->setHome(new QWidget);
            auto* create = new CustomerTicketCreateScreen;
            form = create;
            QCoro::Task<QVariant> pushed = shown.root->navigator()->push(create);
            Q_UNUSED(pushed);
            QTRY_VERIFY(create->typeField()->count() > 0 && create->priorityField()->count() > 0);
            create->subjectField()->setText(QStringLiteral("Late"));
            create->typeField()->setCurrentIndex(0);
            create->priorityField()->setCurrentIndex(0);
            create->attachments()->addCaptured(false, makePicture(world, "late.png"));
            detach(create->createTicket());
        }
        // The progress dialog is the sign that the save is under way. Removing the route before it
        // appears would not test the cancelling.
        QTRY_VERIFY(shown.root->findChild<ui::AlertDialog*>());
        shown.root->navigator()->removeRouteOf(form);
        // The QPointer becomes null when the form is deleted, so this waits for the real end of
        // the form and not just for its leaving the screen.
        QTRY_VERIFY(!form);
        // The upload is cancelled with the route: the server may have had the picture already, or not.
        testsupport::settle(400);
        // Settling for 400 ms outlasts the 200 ms delay, so a late reply would have arrived by now
        // and had its chance to bring up a dialog or send the ticket.
        QVERIFY(world.server().requestsTo("api/upload-image").size() <= 1);
        QVERIFY(!shown.root->findChild<ui::AlertDialog*>());
        QVERIFY(world.server().requestsTo(edit ? "api/edit" : "api/create").isEmpty());
    }

    // The customer leaves the new ticket while its create request runs: the outcome still shows, on the
    // screen left behind.
    void createOutcomeAfterLeaving_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bar");
        QTest::newRow("stored") << 200 << "Created successfully";
        QTest::newRow("refused") << 422 << "Failed to create CustomerTicket: ";
    }
    void createOutcomeAfterLeaving()
    {
        QFETCH(int, status);
        QFETCH(QString, bar);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        // The stored row keeps the server's own handling of the create; only the refused row gets
        // a prepared reply.
        if (status != 200)
            world.server().setOverride("api/create", {.status = status, .body = R"({"message":"The subject is taken."})"});
        // The create request is kept back until release, so the customer can leave at a known
        // moment and not in a race with the reply.
        world.server().hold(QStringLiteral("api/create"));
        auto shown = showRoot();
        shown.root->setHome(new QWidget);
        auto* create = new CustomerTicketCreateScreen;
        QPointer<QWidget> form(create);
        QCoro::Task<QVariant> pushed = shown.root->navigator()->push(create);
        Q_UNUSED(pushed);
        QTRY_VERIFY(create->typeField()->count() > 0 && create->priorityField()->count() > 0);
        create->subjectField()->setText(QStringLiteral("Left early"));
        create->typeField()->setCurrentIndex(0);
        create->priorityField()->setCurrentIndex(0);
        detach(create->createTicket());
        // Waits until the request has reached the server. Leaving earlier could catch the form
        // before the ticket was sent, which is the case closedWhileSaving covers with the opposite
        // outcome: there nothing is sent.
        QTRY_COMPARE(world.server().heldCount(QStringLiteral("api/create")), 1);
        QVERIFY(shown.root->navigator()->requestBack());
        QTRY_VERIFY(!form);
        // Released only after the form is gone, so the message cannot come from a form that is
        // still alive.
        world.server().release(QStringLiteral("api/create"));
        // Any bar with the right beginning will do, since the refusal's reason follows the prefix.
        // On failure the bars that were shown are printed.
        QTRY_VERIFY2(std::ranges::any_of(shown.bars(), [&bar](const QString& text) { return text.startsWith(bar); }),
                     qPrintable(shown.bars().join(QStringLiteral(" | "))));
    }

    // Both portal forms with pictures, in English and in Arabic (mirrored).
    void screens_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"en", "ar"}) {
            QTest::addRow("create %s", locale) << false << QString::fromLatin1(locale);
            QTest::addRow("edit %s", locale) << true << QString::fromLatin1(locale);
        }
    }
    void screens()
    {
        QFETCH(bool, edit);
        QFETCH(QString, locale);
        testsupport::World world({.user = QStringLiteral("customer")});
        QVERIFY(world.ready());
        auto shown = showRoot(QSize(900, 1000), locale);
        const QString photo = makePicture(world, QStringLiteral("router-lights.png"));
        if (edit) {
            RecordMap record = *world.server().store().find("Ticket", "5");
            auto* form = openEdit(shown, record);
            form->attachments()->addCaptured(false, photo);
            QTRY_VERIFY(lookupsSettled(form));
            // The stored pictures have to load as well as the new one. Here a failed thumbnail is
            // not accepted, unlike in rowsStay, because it would change the captured picture.
            for (auto* picture : form->findChildren<ticketparts::MediaThumbnail*>())
                QTRY_VERIFY(picture->isLoaded());
            testsupport::settle(100);
            // The locale is part of the name, so the English and the Arabic picture do not share
            // one.
            QUENRIDGE_VERIFY_PICTURE(shown.root.get(), QStringLiteral("customer-ticket-edit-") + locale, form->saveButton(),
                                     form->findChild<QWidget*>("mediaBox"));
        } else {
            shown.root->setHome(new QWidget);
            auto* form = new CustomerTicketCreateScreen;
            QCoro::Task<QVariant> pushed = shown.root->navigator()->push(form);
            Q_UNUSED(pushed);
            form->attachments()->addCaptured(false, photo);
            QTRY_VERIFY(form->typeField()->count() > 0 && form->priorityField()->count() > 0);
            form->subjectField()->setText(QStringLiteral("Router lights blink red"));
            testsupport::settle(100);
            QUENRIDGE_VERIFY_PICTURE(shown.root.get(), QStringLiteral("customer-ticket-create-pictures-") + locale, form->createButton(),
                                     form->findChild<QWidget*>("mediaBox"));
        }
    }
};

// The moc file is included at the end because the Q_OBJECT class is declared in this .cpp and not
// in a header; its generated code needs the class definition above it.
QUENRIDGE_TEST_MAIN(TestCustomerTicketEdit)
#include "tst_customer_ticket_edit.moc"
