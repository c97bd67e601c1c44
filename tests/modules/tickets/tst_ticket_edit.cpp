// The staff ticket edit form against the devserver: the held choices (a stored status the lookup does not
// know, missing keys), the content sent back (unchanged, changed, escaped, none), the stored attachments
// kept, removed and added to, and a photo dropped by a later image pick; both staff forms under failures
// (a refusal, a burst, no connection, the connection lost during an upload): the form keeps its input,
// the retry sends only the files still missing and the list or the details show the stored ticket; and
// the pictures of both forms and the attachment sheet in English and Arabic.
#include "test_main.h"
#include "core/json.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_create_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_view_screen.h"
#include "modules/ticket/tickets_module.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "ticket_form_fixture.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace {

using testsupport::objectOf;

// A ticket stored on the devserver from the fields given; answers the stored record.
boost::json::object storedTicket(testsupport::World& world, const char* fields)
{
    return world.server().store().create(QStringLiteral("Ticket"), objectOf(fields));
}

// The form opened on the record over a plain home screen.
struct Opened {
    std::unique_ptr<ui::Root> root;
    QPointer<TicketEditScreen> form;
};

Opened openEdit(const boost::json::object& record, QSize size = QSize(1000, 1100), const QString& locale = QStringLiteral("en"))
{
    Opened opened{testsupport::makeRoot(size, locale), nullptr};
    opened.root->setHome(new QWidget);
    opened.form = new TicketEditScreen(record);
    QCoro::Task<QVariant> pushed = opened.root->navigator()->push(opened.form);
    Q_UNUSED(pushed);
    return opened;
}

bool lookupsSettled(const TicketEditScreen* form)
{
    for (const char* label : {"Employee", "Team", "Status", "Types", "Priority"})
        if (form->choice(QString::fromLatin1(label))->isPending())
            return false;
    return true;
}

// The body of the last edit request.
boost::json::object lastEdit(const testsupport::World& world)
{
    const auto sent = world.server().requestsTo("api/edit");
    return sent.isEmpty() ? boost::json::object() : sent.last().json()->as_object();
}

// The file names of the upload requests to the path, in order.
QStringList uploadedNames(const testsupport::World& world, const QString& path)
{
    QStringList names;
    static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
    for (const auto& request : world.server().requestsTo(path))
        names << fileName.match(QString::fromUtf8(request.body)).captured(1);
    return names;
}

// How a save fails once: the answer of one endpoint, no connection at all, the connection lost during
// the second upload (that request gets no reply and the server is unreachable from then on), the server
// stalling in the middle of the first upload's body until the upload times out, or the user cancelling
// that stalled upload with the progress dialog's Cancel or with Escape.
enum class Failure { Refused, NoConnection, LostDuringUpload, Stalled, Cancelled, Escaped };

class FailureScript {
public:
    FailureScript(testsupport::World& world, Failure failure, const QString& writePath, devserver::Override answer)
        : world_(world)
    {
        switch (failure) {
        case Failure::Refused:
            world.server().setOverride(writePath, std::move(answer));
            break;
        case Failure::NoConnection:
            world.setLink(testsupport::refusedBaseUrl());
            break;
        case Failure::LostDuringUpload:
            world.server().goOfflineAt(QStringLiteral("api/upload-image"), 2);
            break;
        case Failure::Stalled:
            writes::setUploadIdleTimeout(std::chrono::milliseconds(400));
            world.server().stopReading();
            break;
        case Failure::Cancelled:
        case Failure::Escaped:
            world.server().stopReading(); // the upload hangs until the user gives up
            break;
        }
    }
    // While the save runs: the user cancels the hanging upload.
    void during(ui::Root& root, Failure failure)
    {
        if (failure != Failure::Cancelled && failure != Failure::Escaped)
            return;
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = findProgress(root)));
        testsupport::settle(100);
        testsupport::capture(dialog->window(), QStringLiteral("ticket-upload-progress"));
        if (failure == Failure::Cancelled)
            dialog->findChild<QPushButton*>("cancelUpload")->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // The server answers as usual again.
    void end()
    {
        writes::setUploadIdleTimeout(defaultIdle_);
        world_.server().resumeReading();
        world_.server().clearOverrides();
        world_.server().goOnline();
        world_.setLink(world_.server().baseUrl());
    }

private:
    static QWidget* findProgress(ui::Root& root)
    {
        for (const char* name : {"updatingDialog", "creatingDialog"})
            if (auto* dialog = root.findChild<QWidget*>(QLatin1String(name)))
                return dialog;
        return nullptr;
    }
    testsupport::World& world_;
    const std::chrono::milliseconds defaultIdle_ = writes::uploadIdleTimeout();
};

// The bar of a save that a stall or a cancel ended.
QString stoppedBar(Failure failure)
{
    WriteOutcome outcome = WriteOutcome::notReachedFor({}, failure == Failure::Stalled);
    outcome.cancelled = failure != Failure::Stalled;
    return writes::stoppedText(outcome);
}

} // namespace

class TestTicketEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tickets::registerModule(); }

    // What the five lists hold and what an untouched save sends for them; a ticket without attachments
    // shows the four empty lines and sends empty lists.
    void heldChoices_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("shownStatus");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("unknown status") << QByteArray(R"({"subject":"Lift","list_status":"escalated","list_ticket_types":" repair ",)"
                                                      R"("employee_id":2,"team_id":99,"priority":2})")
                                        << "escalated"
                                        << QByteArray(R"({"list_status":"escalated","list_ticket_types":" repair ","employee_id":"2",)"
                                                      R"("team_id":"99","priority":"2"})");
        QTest::newRow("missing keys")
            << QByteArray(R"({"subject":"Lift"})") << ""
            << QByteArray(R"({"list_status":" ","list_ticket_types":" ","employee_id":null,"team_id":null,"priority":null})");
    }
    void heldChoices()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, shownStatus);
        QFETCH(QByteArray, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = openEdit(storedTicket(world, fields.constData()));
        TicketEditScreen* form = opened.form;
        QTRY_VERIFY(lookupsSettled(form));
        QComboBox* status = form->choice("Status")->comboBox();
        QCOMPARE(status->currentText(), shownStatus);
        if (!shownStatus.isEmpty()) {
            // Appended after the five statuses of the lookup, and chosen.
            QCOMPARE(status->count(), 6);
            QCOMPARE(status->currentIndex(), 5);
            // Types are compared uncleaned: " repair " is not the lookup's "repair".
            QCOMPARE(form->choice("Types")->comboBox()->currentData().toString(), QStringLiteral(" repair "));
            QCOMPARE(form->choice("Team")->comboBox()->currentIndex(), -1); // no such team, still sent
            QCOMPARE(form->choice("Priority")->comboBox()->currentText(), QStringLiteral("Medium"));
        } else {
            for (const char* line : {"noStoredImages", "noImages", "noStoredFiles", "noDocuments"})
                QVERIFY2(form->attachments()->findChild<QLabel*>(line), line);
        }
        QCoro::waitFor(form->updateTicket());
        const boost::json::object body = lastEdit(world);
        QStringList keys;
        for (const auto& entry : body)
            keys << QString::fromStdString(std::string(entry.key()));
        QCOMPARE(keys,
                 (QStringList{"images", "video", "files", "subject", "content", "employee_id", "team_id", "list_status",
                              "list_ticket_types", "priority"}));
        for (const auto& [key, value] : objectOf(sent.constData()))
            QCOMPARE(json::serialize(body.at(key)), json::serialize(value));
        QCOMPARE(body.at("images"), boost::json::value(boost::json::array()));
        QCOMPARE(body.at("files"), boost::json::value(boost::json::array()));
    }

    // A stored entry the form cannot show is not listed but goes back unchanged in its place, so a save
    // deletes no attachment the user did not remove; the rest of the ticket is still read, so a save
    // does not blank its choices.
    void oddEntries()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = openEdit(storedTicket(world,
                                            R"({"subject":"s","images":["tickets/a.png",5,null],"video":[{"v":1}],)"
                                            R"("files":[7,"tickets/b.pdf",{"size":3}],"list_status":"open","priority":1})"));
        QCOMPARE(opened.form->storedImages(), QStringList{"tickets/a.png"});
        QCoro::waitFor(opened.form->updateTicket());
        const auto body = lastEdit(world);
        const auto sent = [&body](const char* key) { return QString::fromStdString(json::serialize(body.at(key))); };
        QCOMPARE(sent("images"), QStringLiteral(R"(["tickets/a.png",5,null])"));
        QCOMPARE(sent("video"), QStringLiteral(R"([{"v":1}])"));
        QCOMPARE(sent("files"), QStringLiteral(R"([7,{"file":"tickets/b.pdf"},{"size":3}])"));
        QCOMPARE(body.at("list_status"), boost::json::value("open"));
        QCOMPARE(body.at("priority"), boost::json::value("1"));
    }

    // The Content field shows the stored HTML's text; the content sent back.
    void content_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // null: left as opened
        QTest::addColumn<QString>("sent");
        const QByteArray formatted = R"({"subject":"s","content":"<div><b>Urgent</b> fix</div>"})";
        QTest::newRow("unchanged") << formatted << "Urgent fix" << QString() << "<div><b>Urgent</b> fix</div>";
        QTest::newRow("changed") << formatted << "Urgent fix"
                                 << "Urgent fix today"
                                 << "<p>Urgent fix today</p>";
        QTest::newRow("markup typed") << formatted << "Urgent fix"
                                      << "<b>&"
                                      << "<p>&lt;b&gt;&amp;</p>";
        QTest::newRow("lines typed") << formatted << "Urgent fix"
                                     << "one\ntwo"
                                     << "<p>one\ntwo</p>";
        QTest::newRow("none") << QByteArray(R"({"subject":"s"})") << "" << QString() << "<p></p>";
    }
    void content()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = openEdit(storedTicket(world, fields.constData()));
        QCOMPARE(opened.form->contentField()->toPlainText(), shown);
        if (!typed.isNull())
            opened.form->contentField()->setPlainText(typed);
        QCoro::waitFor(opened.form->updateTicket());
        QCOMPARE(QString::fromStdString(std::string(lastEdit(world).at("content").as_string())), sent);
    }

    // Stored attachments are kept as the ticket holds them unless removed; new ones follow them, uploaded
    // images, then videos, then documents; a photo taken before a confirmed image pick is dropped.
    void attachments()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        FakePicker picker;
        const auto record = storedTicket(world,
                                         R"({"subject":"s","images":["tickets/a.png","tickets/b.png"],"video":["tickets/clip.mp4"],)"
                                         R"("files":[{"file":"tickets/report.pdf","size":1536,"mime_type":"application/pdf"},)"
                                         R"({"file":"tickets/old.pdf","size":10,"mime_type":"application/pdf"}]})");
        auto opened = openEdit(record);
        TicketEditScreen* form = opened.form;
        TicketAttachments* attachments = form->attachments();
        testsupport::settle();
        const QList<QWidget*> storedPictures = attachments->findChildren<QWidget*>("imageRow");
        QCOMPARE(storedPictures.size(), 2);
        attachments->findChildren<QToolButton*>("removeStoredImage").at(0)->click();
        attachments->findChildren<QToolButton*>("removeStoredFile").at(1)->click();
        testsupport::settle();
        QCOMPARE(form->storedImages(), QStringList{"tickets/b.png"});
        QCOMPARE(attachments->findChildren<QWidget*>("imageRow"), QList<QWidget*>{storedPictures[1]}); // kept, not built again
        QCOMPARE(attachments->findChildren<QToolButton*>("removeStoredFile").size(), 1);

        attachments->addCaptured(false, makeFile(world, QStringLiteral("photo.jpg")));
        picker.picked = {makeFile(world, QStringLiteral("first.png")), makeFile(world, QStringLiteral("second.png"))};
        QCoro::waitFor(attachments->_pickImages());
        picker.picked = {makeFile(world, QStringLiteral("walk.mp4"))};
        QCoro::waitFor(attachments->_pickVideos());
        picker.picked = {makeFile(world, QStringLiteral("quote.pdf"), "%PDF-1.4 quote")};
        QCoro::waitFor(attachments->_pickDocuments());
        QCOMPARE(attachments->newImages().size(), 2);
        testsupport::settle();
        QCOMPARE(attachments->findChildren<QToolButton*>("deleteVideo").size(), 1);

        QCoro::waitFor(form->updateTicket());
        QCOMPARE(uploadedNames(world, "api/upload-image"), (QStringList{"first.png", "second.png"}));
        QCOMPARE(uploadedNames(world, "api/upload-video"), QStringList{"walk.mp4"});
        QCOMPARE(uploadedNames(world, "api/upload-ticket-file"), QStringList{"quote.pdf"});
        const auto& all = world.server().requests();
        const auto indexOf = [&all](const char* path) {
            for (int i = 0; i < all.size(); ++i)
                if (all[i].path == QLatin1String(path))
                    return i;
            return -1;
        };
        QVERIFY(indexOf("api/upload-image") < indexOf("api/upload-video"));
        QVERIFY(indexOf("api/upload-video") < indexOf("api/upload-ticket-file"));
        QVERIFY(indexOf("api/upload-ticket-file") < indexOf("api/edit"));

        const auto body = lastEdit(world);
        const auto& images = body.at("images").as_array();
        QCOMPARE(images.size(), 3u);
        QCOMPARE(images.at(0), boost::json::value("tickets/b.png"));
        const auto& videos = body.at("video").as_array();
        QCOMPARE(videos.size(), 2u);
        QCOMPARE(videos.at(0), boost::json::value("tickets/clip.mp4"));
        QVERIFY(videos.at(1).as_string().ends_with("walk.mp4"));
        const auto& files = body.at("files").as_array();
        QCOMPARE(files.size(), 2u);
        QCOMPARE(files.at(0), boost::json::value(objectOf(R"({"file":"tickets/report.pdf","size":1536,"mime_type":"application/pdf"})")));
        QCOMPARE(files.at(1).as_object().at("size"), boost::json::value(14));
        QCOMPARE(files.at(1).as_object().at("mime_type"), boost::json::value("application/pdf"));
        QTRY_VERIFY(!opened.form); // stored: the form closed
    }

    // An empty subject blocks the save; a file that does not upload ends it with a message naming the
    // file, nothing sent and the form open.
    void blockedSaves()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = openEdit(storedTicket(world, R"({"subject":"s"})"));
        TicketEditScreen* form = opened.form;
        QStringList shown;
        connect(opened.root->messageBar(), &ui::MessageBar::barShown, this, [&shown](const QString& text) { shown << text; });
        form->subjectField()->clear();
        QCoro::waitFor(form->updateTicket());
        QCOMPARE(form->errorOf("Subject"), QStringLiteral("Please enter a subject"));
        QVERIFY(!opened.root->findChild<QWidget*>("updatingDialog"));
        form->subjectField()->setText(QStringLiteral("Lift stuck"));
        form->attachments()->addCaptured(false, makeFile(world, QStringLiteral("one.png")));
        form->attachments()->addCaptured(false, world.filePath(QStringLiteral("gone.png")));
        form->attachments()->addCaptured(false, makeFile(world, QStringLiteral("three.png")));
        QCoro::waitFor(form->updateTicket());
        QCOMPARE(uploadedNames(world, "api/upload-image"), QStringList{"one.png"});
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.last().contains(QStringLiteral("gone.png")), qPrintable(shown.last()));
        QVERIFY(opened.form && opened.root->navigator()->topScreen() == form);
        QCOMPARE(form->attachments()->newImages().size(), 3);
    }

    // Each staff form under each failure: it stays open with its input; the retry uploads only the files
    // still missing and stores the ticket, which the list (create) or the details (edit) then show.
    void failures_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("failure");
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<QStringList>("retried"); // the images the retry uploads
        const QStringList none;
        const QStringList all{"a.png", "b.png", "c.png"};
        const QStringList rest{"b.png", "c.png"};
        for (bool editing : {false, true}) {
            const char* form = editing ? "edit" : "create";
            const auto row = [form](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(form), QLatin1String(what))));
            };
            row("422") << editing << int(Failure::Refused)
                       << devserver::Override{.status = 422, .body = R"({"message":"The given data was invalid."})"} << none;
            row("500") << editing << int(Failure::Refused) << devserver::Override{.status = 500, .body = R"({"message":"Server Error"})"}
                       << none;
            row("429") << editing << int(Failure::Refused)
                       << devserver::Override{.status = 429, .body = R"({"message":"Too Many Attempts."})"} << none;
            // The create form leaves unreachable files out and then cannot reach the server either.
            row("no connection") << editing << int(Failure::NoConnection) << devserver::Override{} << all;
            row("connection lost during an upload") << editing << int(Failure::LostDuringUpload) << devserver::Override{} << rest;
            // Nothing is stored: the retry sends every file.
            row("upload stalls mid-body") << editing << int(Failure::Stalled) << devserver::Override{} << all;
            row("upload cancelled") << editing << int(Failure::Cancelled) << devserver::Override{} << all;
            row("upload cancelled with Escape") << editing << int(Failure::Escaped) << devserver::Override{} << all;
        }
    }
    void failures()
    {
        QFETCH(bool, editing);
        QFETCH(int, failure);
        QFETCH(devserver::Override, answer);
        QFETCH(QStringList, retried);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(1000, 1100));
        auto* list = new TicketViewScreen;
        root->setHome(list);
        QTRY_VERIFY(!list->loader()->isLoading() && list->loader()->model()->rowCount() > 0);
        QPointer<TicketDetailsScreen> details;
        QWidget* form = nullptr;
        qsizetype storedImages = 0;
        if (editing) {
            const auto* first = RecordListModel::recordOf(list->loader()->model()->index(0, 0));
            QVERIFY(first);
            storedImages = ticketparts::texts(*first, "images").size();
            details = new TicketDetailsScreen(*first);
            QCoro::Task<QVariant> pushed = root->navigator()->push(details);
            Q_UNUSED(pushed);
            testsupport::settle();
            details->findChild<QToolButton*>("editButton")->click();
            QTRY_VERIFY((form = root->findChild<TicketEditScreen*>()));
        } else {
            list->findChild<QToolButton*>("addButton")->click();
            QTRY_VERIFY((form = root->findChild<TicketCreateScreen*>()));
        }
        QPointer<QWidget> guard(form);
        auto* edit = qobject_cast<TicketEditScreen*>(form);
        auto* create = qobject_cast<TicketCreateScreen*>(form);
        QLineEdit* subject = edit ? edit->subjectField() : create->subjectField();
        TicketAttachments* attachments = edit ? edit->attachments() : create->attachments();
        if (create) {
            QTRY_VERIFY(create->choice("Status")->count() > 0 && create->choice("Type")->count() > 0);
            create->choice("Status")->setCurrentIndex(0);
            create->choice("Type")->setCurrentIndex(0);
        }
        const QString typed = QStringLiteral("Boiler leaks in hall ") + (editing ? "E" : "C");
        subject->setText(typed);
        // A stall is only mid-body with a body larger than what the connection buffers hold.
        const bool stalls = Failure(failure) == Failure::Stalled || Failure(failure) == Failure::Cancelled ||
            Failure(failure) == Failure::Escaped;
        attachments->addCaptured(false, makeFile(world, QStringLiteral("a.png"), stalls ? QByteArray(48 << 20, 'a') : QByteArray("bytes")));
        for (const char* name : {"b.png", "c.png"})
            attachments->addCaptured(false, makeFile(world, QString::fromLatin1(name)));
        const auto save = [&] { return edit ? edit->updateTicket() : create->createTicket(); };
        const QString writePath = editing ? QStringLiteral("api/edit") : QStringLiteral("api/create");
        QStringList bars;
        connect(root->findChild<ui::MessageBar*>(), &ui::MessageBar::barShown, form, [&bars](const QString& text) { bars << text; });

        FailureScript script(world, Failure(failure), writePath, answer);
        auto saving = save();
        script.during(*root, Failure(failure));
        QCoro::waitFor(std::move(saving));
        QVERIFY(guard);
        QCOMPARE(root->navigator()->topScreen(), form);
        QCOMPARE(subject->text(), typed);
        QCOMPARE(attachments->newImages().size(), 3);
        if (stalls) {
            QVERIFY2(bars.contains(stoppedBar(Failure(failure))), qPrintable(bars.join(" | ")));
            QVERIFY(!root->findChild<QWidget*>("updatingDialog") && !root->findChild<QWidget*>("creatingDialog"));
            QVERIFY(world.server().requestsTo("api/upload-image").isEmpty()); // the server never had the whole body
            QVERIFY(world.server().requestsTo(writePath).isEmpty());
        }

        script.end();
        testsupport::settle(100); // the client hears of the connections the server dropped
        world.server().clearRequests();
        QCoro::waitFor(save());
        QCOMPARE(uploadedNames(world, "api/upload-image"), retried);
        QCOMPARE(world.server().requestsTo(writePath).size(), 1);
        const auto body = world.server().requestsTo(writePath).first().json()->as_object();
        QCOMPARE(qsizetype(body.at("images").as_array().size()), storedImages + 3);
        QTRY_VERIFY(!guard);
        if (editing) {
            // The details read the ticket again from the refreshed cache.
            QTRY_COMPARE(details->findChild<QLabel*>("subject")->text(), typed);
            QCOMPARE(details->ticketRecord().at("images").as_array().size(), body.at("images").as_array().size());
        } else {
            QTRY_VERIFY([&] {
                for (int row = 0; row < list->loader()->model()->rowCount(); ++row)
                    if (ticketparts::textAt(*RecordListModel::recordOf(list->loader()->model()->index(row, 0)), "subject") == typed)
                        return true;
                return false;
            }());
        }
    }

    // Both staff forms and the attachment sheet, in English and in Arabic (mirrored: the media column
    // at the start edge).
    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        {
            auto root = testsupport::makeRoot(QSize(1000, 1000), locale);
            root->setHome(new QWidget);
            auto* form = new TicketCreateScreen;
            QCoro::Task<QVariant> pushed = root->navigator()->push(form);
            Q_UNUSED(pushed);
            QTRY_VERIFY(form->choice("Status")->count() > 0);
            form->subjectField()->setText(QStringLiteral("Printer offline on floor 2"));
            form->attachments()->addCaptured(false, makeFile(world, QStringLiteral("one.png")));
            form->attachments()->addCaptured(true, QStringLiteral("/tmp/walk.mp4"));
            testsupport::settle(100);
            QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("ticket-create-form-") + locale, form->subjectField(), form->attachments());
        }
        auto opened = openEdit(storedTicket(world,
                                            R"({"ticket_number":"DS-2001","subject":"Lift stuck","content":"<p>Between floors</p>",)"
                                            R"("images":["chat/site-photo.png"],"video":["tickets/clip.mp4"],)"
                                            R"("files":[{"file":"tickets/report.pdf","size":1536,"mime_type":"application/pdf"}],)"
                                            R"("list_status":"escalated","list_ticket_types":"repair","priority":3})"),
                               QSize(1000, 1100), locale);
        TicketEditScreen* form = opened.form;
        QTRY_VERIFY(lookupsSettled(form));
        const QString picked = world.filePath(QStringLiteral("whiteboard.png"));
        QVERIFY(QFile::copy(world.server().seedDir() + QStringLiteral("/storage/chat/whiteboard.png"), picked));
        form->attachments()->addCaptured(false, picked);
        QTRY_VERIFY(form->attachments()->findChild<ticketparts::MediaThumbnail*>()->isLoaded());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(opened.root.get(), QStringLiteral("ticket-edit-form-") + locale, form->subjectField(),
                                 form->attachments());
        form->attachments()->_showAttachmentDialog();
        testsupport::settle(400);
        auto* sheet = opened.root->findChild<QWidget*>("attachmentSheet");
        QVERIFY(sheet);
        QUENRIDGE_VERIFY_PICTURE(opened.root.get(), QStringLiteral("ticket-edit-sheet-") + locale,
                                 sheet->findChild<QToolButton*>("takeVideoEntry"), sheet->findChild<QToolButton*>("addPhotoEntry"));
    }
};

QUENRIDGE_TEST_MAIN(TestTicketEdit)
#include "tst_ticket_edit.moc"
