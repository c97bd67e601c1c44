// The forms' attachments: how picks change the lists (images appended, documents and the staff create
// form's videos replaced, a cancelled pick nothing, a camera capture appended), the sheet's entries per
// form, removing an entry, and the one-file uploads against the devserver (part name, file name,
// content type, only the Authorization header; a missing file sends nothing; only 200 counts).
#include "test_main.h"
#include "core/detach.h"
#include "core/channels.h"
#include "core/json.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_create_screen.h"
#include "shared/pictures/picture_loader.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "ticket_form_fixture.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

// Lets the enum travel through Qt's variant type, which the columns of a data-driven test use. The
// macro has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(TicketAttachments::Form)

class TestTicketAttachments : public QObject {
    Q_OBJECT

private slots:
    // The sheet a tap on the attach area opens: staff forms pick or take photos, videos and files,
    // customer forms photos only.
    void sheetEntries_data()
    {
        using F = TicketAttachments::Form;
        // QFETCH looks a column up by name and checks its type, so both must match the
        // declarations here exactly.
        QTest::addColumn<TicketAttachments::Form>("form");
        QTest::addColumn<QStringList>("entries");
        // The order counts, because the test compares whole lists. Creating and editing offer the
        // same entries; only staff and customer differ.
        const QStringList staff{"Add photo", "Add Video", "Upload File", "Take photo", "Take Video"};
        const QStringList customer{"Add photo", "Take photo"};
        QTest::newRow("staff create") << F::StaffCreate << staff;
        QTest::newRow("staff edit") << F::StaffEdit << staff;
        QTest::newRow("customer create") << F::CustomerCreate << customer;
        QTest::newRow("customer edit") << F::CustomerEdit << customer;
    }
    void sheetEntries()
    {
        QFETCH(TicketAttachments::Form, form);
        QFETCH(QStringList, entries);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(700, 700));
        auto* attachments = new TicketAttachments(form);
        root->setHome(attachments);
        attachments->_showAttachmentDialog();
        QWidget* sheet = nullptr;
        // The assignment sits inside the retried condition, so each try searches again and the
        // pointer is set once the sheet exists. The extra parentheses mark the assignment as
        // meant.
        QTRY_VERIFY((sheet = root->findChild<QWidget*>("attachmentSheet")));
        QStringList shown;
        // Collects every tool button of the sheet in child order. A further button there, even one
        // that is not an entry, would fail the comparison.
        for (const QToolButton* button : sheet->findChildren<QToolButton*>())
            shown << button->text();
        QCOMPARE(shown, entries);
    }

    // Needs neither a World nor a window, since both functions are static and work on their
    // arguments alone.
    void texts()
    {
        using F = TicketAttachments::Form;
        QCOMPARE(TicketAttachments::attachTextOf(F::CustomerCreate), QStringLiteral("Click Here \n to attach images."));
        QCOMPARE(TicketAttachments::attachTextOf(F::CustomerEdit), QStringLiteral("Click Here \n to attach files, images, and videos"));
        QCOMPARE(TicketAttachments::fileNameOf(QStringLiteral("/tmp/a/b.png")), QStringLiteral("b.png"));
        // Only the forward slash separates folders here. A path with backslashes has none, so it
        // comes back whole.
        QCOMPARE(TicketAttachments::fileNameOf(QStringLiteral("C:\\pics\\b.png")), QStringLiteral("C:\\pics\\b.png"));
    }

    // Images append, videos and documents replace, a cancelled pick changes nothing, a capture appends.
    void picks()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Answers the pick requests in place of a real dialog: picked is what the user would have
        // chosen, and arguments holds what the form asked for.
        FakePicker picker;
        TicketAttachments attachments(TicketAttachments::Form::StaffCreate);
        picker.picked = {QStringLiteral("/p/a.png")};
        QCoro::waitFor(attachments._pickImages());
        picker.picked = {QStringLiteral("/p/b.png"), QStringLiteral("/p/c.png")};
        QCoro::waitFor(attachments._pickImages());
        // The first pick gave a, the second b and c. All three are there in the order of picking,
        // so the second pick added to the first.
        QCOMPARE(attachments.newImages(), (QStringList{"/p/a.png", "/p/b.png", "/p/c.png"}));
        picker.picked = {QStringLiteral("/p/one.mp4")};
        QCoro::waitFor(attachments._pickVideos());
        // Read before the next pick, because arguments then holds that later request. The order of
        // the extensions counts as well.
        QCOMPARE(picker.arguments.at("acceptedTypeGroups").as_array().at(0).at("extensions"),
                 (boost::json::array{"mp4", "avi", "mkv", "mov", "webm"}));
        picker.picked = {QStringLiteral("/p/two.mp4")};
        QCoro::waitFor(attachments._pickVideos());
        // Only the second video is left: unlike images, a new pick takes the place of the old one.
        QCOMPARE(attachments.newVideos(), QStringList{"/p/two.mp4"});
        picker.picked = {QStringLiteral("/p/x.pdf")};
        QCoro::waitFor(attachments._pickDocuments());
        picker.picked = {QStringLiteral("/p/y.docx")};
        QCoro::waitFor(attachments._pickDocuments());
        QCOMPARE(attachments.newDocuments(), QStringList{"/p/y.docx"});
        QCOMPARE(picker.arguments.at("acceptedTypeGroups").as_array().at(0).at("extensions"),
                 (boost::json::array{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"}));
        // An empty answer is how a cancelled dialog looks to the form.
        picker.picked.clear();
        // Runs the three picks through pointers to members, which works only while they share one
        // signature. For videos and documents this is the important case: replacing the list with
        // the empty answer would lose what was picked before.
        for (auto task : {&TicketAttachments::_pickImages, &TicketAttachments::_pickVideos, &TicketAttachments::_pickDocuments})
            QCoro::waitFor((attachments.*task)());
        QCOMPARE(attachments.newImages().size(), 3);
        QCOMPARE(attachments.newVideos().size(), 1);
        QCOMPARE(attachments.newDocuments().size(), 1);
        // The first argument tells a video (true) from a photo (false).
        attachments.addCaptured(false, QStringLiteral("/tmp/photo.jpg"));
        attachments.addCaptured(true, QStringLiteral("/tmp/clip.mp4"));
        QCOMPARE(attachments.newImages().last(), QStringLiteral("/tmp/photo.jpg"));
        // A captured video is added to the picked one, although a new pick would have replaced it.
        QCOMPARE(attachments.newVideos(), (QStringList{"/p/two.mp4", "/tmp/clip.mp4"}));
        // Removing the second image keeps the others in order.
        testsupport::settle();
        // Index 1 is the second image, b.png. The lists had time to settle before this, so there
        // is a button for each image.
        attachments.listsBox()->findChildren<QToolButton*>("removeImage").at(1)->click();
        QCOMPARE(attachments.newImages(), (QStringList{"/p/a.png", "/p/c.png", "/tmp/photo.jpg"}));
        // Without a camera a photo attaches nothing.
        QCoro::waitFor(attachments._takePhoto());
        // The attempt finishes without a photo and must not add an empty path: the count stays at
        // the three images left after the removal.
        QCOMPARE(attachments.newImages().size(), 3);
    }

    // Each upload: its endpoint, part, file name and content type, only Authorization set by us; the
    // result as the form takes it.
    void uploads_data()
    {
        // Carried as an int and cast back in the test, so the Upload enum needs no registration of
        // its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("part");
        // The image endpoint is the only one whose part is called "image"; the other three, video
        // included, expect "file".
        QTest::newRow("image") << int(TicketAttachments::Upload::Image) << "api/upload-image"
                               << "image";
        QTest::newRow("video") << int(TicketAttachments::Upload::Video) << "api/upload-video"
                               << "file";
        QTest::newRow("file") << int(TicketAttachments::Upload::File) << "api/upload-file"
                              << "file";
        QTest::newRow("ticket file") << int(TicketAttachments::Upload::TicketFile) << "api/upload-ticket-file"
                                     << "file";
    }
    void uploads()
    {
        QFETCH(int, kind);
        QFETCH(QString, endpoint);
        QFETCH(QString, part);
        testsupport::World world;
        QVERIFY(world.ready());
        // The name contains a blank, to show that it reaches the server unchanged. The content is
        // 15 bytes long, the size checked for the ticket file below.
        const QString path = makeFile(world, QStringLiteral("site report.pdf"), "%PDF-1.4 report");
        const auto result = QCoro::waitFor(TicketAttachments::upload(TicketAttachments::Upload(kind), path, world.token()));
        QVERIFY(result.value.has_value());
        const auto requests = world.server().requestsTo(endpoint);
        QCOMPARE(requests.size(), 1);
        const QByteArray body = requests.first().body;
        // Matches the quotes and the order of name and filename exactly, so a different way of
        // writing the part header fails here.
        QVERIFY(body.contains("name=\"" + part.toUtf8() + "\"; filename=\"site report.pdf\""));
        // The same general type for every kind, also for this PDF. The application/pdf in the
        // ticket file's answer therefore doesn't come from the type sent with the part.
        QVERIFY(body.contains("Content-Type: application/octet-stream"));
        QCOMPARE(requests.first().header("Authorization"), "Bearer " + world.token().toUtf8());
        // An Accept header would mean that other headers than the token's had been added to the
        // upload.
        QVERIFY(requests.first().header("Accept").isEmpty());
        // The result differs by kind: a plain string for images and videos, an object with "file"
        // for files, and the description with size and type for ticket files. Code that takes over
        // a result has to know which kind it asked for.
        switch (TicketAttachments::Upload(kind)) {
        case TicketAttachments::Upload::Image:
        case TicketAttachments::Upload::Video:
            QVERIFY(result.value->is_string());
            break;
        case TicketAttachments::Upload::File:
            QVERIFY(result.value->as_object().contains("file"));
            break;
        case TicketAttachments::Upload::TicketFile:
            QCOMPARE(result.value->as_object().at("size"), boost::json::value(15));
            QCOMPARE(result.value->as_object().at("mime_type"), boost::json::value("application/pdf"));
            break;
        }
    }

    // A missing file sends nothing; 201 and 500 are failures.
    void failures()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The path lies in the World's folder but nothing was written there. The upload must end
        // with an empty value before any request goes out.
        const auto missing = QCoro::waitFor(
            TicketAttachments::upload(TicketAttachments::Upload::Image, world.filePath("gone.png"), world.token()));
        QVERIFY(!missing.value);
        QVERIFY(world.server().requestsTo("api/upload-image").isEmpty());
        const QString path = makeFile(world, QStringLiteral("a.png"));
        // HTTP counts 201 as success, but the upload accepts only 200. The body holds a usable
        // imageUrl in both rounds, so the status alone decides.
        for (int status : {201, 500}) {
            world.server().setOverride("api/upload-image", {.status = status, .body = R"({"imageUrl":"x.png"})"});
            const auto refused = QCoro::waitFor(TicketAttachments::upload(TicketAttachments::Upload::Image, path, world.token()));
            QVERIFY(!refused.value);
        }
    }

    // The progress dialog covers the staff form until the create request has its outcome, stored or not.
    void staffCreateKeepsProgressThroughTheRequest_data()
    {
        // Both outcomes run through the same steps and differ only in the answer and in what
        // becomes of the form.
        QTest::addColumn<int>("status");
        QTest::newRow("stored") << 200;
        QTest::newRow("refused") << 422;
    }
    void staffCreateKeepsProgressThroughTheRequest()
    {
        QFETCH(int, status);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(1000, 1100));
        root->setHome(new QWidget);
        auto* form = new TicketCreateScreen;
        // The form is deleted after a stored ticket, so the end of the test asks this guard and
        // not the raw pointer.
        QPointer<TicketCreateScreen> guard(form);
        QCoro::Task<QVariant> pushed = root->navigator()->push(form);
        Q_UNUSED(pushed);
        // The choices are filled from the server. Selecting index 0 or searching for "open" before
        // that would select nothing.
        QTRY_VERIFY(form->choice("Status")->count() > 0 && form->choice("Type")->count() > 0);
        QTest::keyClicks(form->subjectField(), QStringLiteral("Printer jam"));
        form->choice("Type")->setCurrentIndex(0);
        form->choice("Status")->setCurrentIndex(form->choice("Status")->findData(QStringLiteral("open")));
        // The 800 ms are the time in which the dialog can be observed; with an immediate answer it
        // could be gone before the check.
        world.server().setOverride("api/create",
                                   {.status = status,
                                    .body = status == 200 ? R"({"data":{"id":901}})" : R"({"message":"The subject is invalid."})",
                                    .delay = std::chrono::milliseconds(800)});
        // Started without waiting. waitFor would return only after the whole attempt, when the
        // dialog has already closed.
        detach(form->createTicket());
        // Once the request is at the server, the answer is still held back by the delay. The
        // dialog must therefore be there right now, and the next line checks it without retrying.
        QTRY_COMPARE(world.server().requestsTo("api/create").size(), 1);
        QVERIFY(root->findChild<QWidget*>("creatingDialog"));
        // The limit is given explicitly and leaves ample room beyond the 800 ms of the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!root->findChild<QWidget*>("creatingDialog"), 5000);
        testsupport::settle();
        if (status == 200) {
            // Deletion may come some time after the form is closed, so this is retried until the
            // guard is null.
            QTRY_VERIFY(!guard);
        } else {
            // After a refusal the form must still exist and keep its text, so that the user can
            // correct it and try again.
            QVERIFY(guard);
            QCOMPARE(form->subjectField()->text(), QStringLiteral("Printer jam"));
        }
    }

    // The staff form: Status empty -> its message and nothing sent; the smallest ticket's body; the
    // second of two images missing -> one upload and the ticket created.
    void staffCreate()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(1000, 1100));
        root->setHome(new QWidget);
        auto* form = new TicketCreateScreen;
        bool created = false;
        connect(form, &TicketCreateScreen::created, this, [&created] { created = true; });
        QCoro::Task<QVariant> pushed = root->navigator()->push(form);
        Q_UNUSED(pushed);
        QTRY_VERIFY(form->choice("Status")->count() > 0 && form->choice("Type")->count() > 0);
        // Three blanks count as a filled subject, so Status is the one field that holds up the
        // first attempt.
        QTest::keyClicks(form->subjectField(), QStringLiteral("   "));
        form->choice("Type")->setCurrentIndex(0);
        QCoro::waitFor(form->createTicket());
        QCOMPARE(form->errorOf("Status"), QStringLiteral("Field is required!"));
        QCOMPARE(form->errorOf("Subject"), QString()); // blanks pass
        QVERIFY(world.server().requestsTo("api/create").isEmpty());
        // The refused attempt must not leave the progress dialog behind, since it would cover the
        // form and its message.
        QVERIFY(!root->findChild<QWidget*>("creatingDialog"));
        form->choice("Status")->setCurrentIndex(form->choice("Status")->findData(QStringLiteral("open")));
        form->attachments()->addCaptured(false, makeFile(world, QStringLiteral("one.png"), "\x89PNG one"));
        // This path is listed like any other but has no file. The form has to skip it and still
        // create the ticket.
        form->attachments()->addCaptured(false, world.filePath(QStringLiteral("gone.png")));
        testsupport::settle();
        QUENRIDGE_VERIFY_PICTURE(root.get(), "ticket-create-en", form->subjectField());
        QCoro::waitFor(form->createTicket());
        // One request for two listed images: the missing file never reached the server.
        QCOMPARE(world.server().requestsTo("api/upload-image").size(), 1);
        const auto sent = world.server().requestsTo("api/create");
        QCOMPARE(sent.size(), 1);
        const auto body = sent.first().json()->as_object();
        // Collected in the order of the body, so the comparison below checks the order of the keys
        // too.
        QStringList keys;
        for (const auto& entry : body)
            keys << QString::fromStdString(std::string(entry.key()));
        QCOMPARE(keys,
                 (QStringList{"images", "video", "files", "subject", "content", "employee_id", "team_id", "list_status",
                              "list_ticket_types", "priority"}));
        QCOMPARE(body.at("images").as_array().size(), 1u);
        // Lists without entries are sent as empty arrays, and choices not made as empty strings.
        // The keys are never left out.
        QCOMPARE(body.at("video"), boost::json::value(boost::json::array()));
        QCOMPARE(body.at("subject"), boost::json::value("   "));
        QCOMPARE(body.at("employee_id"), boost::json::value(""));
        QCOMPARE(body.at("priority"), boost::json::value(""));
        QCOMPARE(body.at("list_status"), boost::json::value("open"));
        QTRY_VERIFY(created);
        // Compares addresses only. The closed form may already be deleted, so nothing may be read
        // through the pointer here.
        QVERIFY(root->navigator()->topScreen() != form);
    }

    // Every picked picture is decoded once, whatever the lists do afterwards (other picks, removals, a
    // second form showing the same files); a file changed in place is decoded again.
    void picturesDecodeOnce()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // One plain colour per file, so a single pixel tells which picture is shown. PNG loses
        // nothing, so the colours can be compared exactly. Calling it again with the same name
        // overwrites the file, which the last part of the test uses.
        const auto picture = [&world](const QString& name, Qt::GlobalColor colour) {
            QImage image(1600, 1200, QImage::Format_RGB32);
            image.fill(colour);
            const QString path = world.filePath(name);
            image.save(path, "PNG");
            return path;
        };
        const QString red = picture(QStringLiteral("red.png"), Qt::red);
        const QString green = picture(QStringLiteral("green.png"), Qt::green);
        const QString blue = picture(QStringLiteral("blue.png"), Qt::blue);
        auto& loader = pictures::Loader::shared();
        // The loader is shared by the whole program. Clearing it removes pictures that earlier
        // tests left, which would otherwise save a decode and spoil the count.
        loader.clear();
        // Later checks use the difference from this value, so the counter need not start at zero.
        const int before = loader.decodeCount();
        // Draws each row's picture and reads one pixel, in the order of the rows. A picture that
        // is not decoded yet gives another colour, so callers retry until the expected list
        // appears.
        const auto shownColours = [](const TicketAttachments& attachments) {
            QList<QColor> colours;
            for (auto* row : attachments.listsBox()->findChildren<QWidget*>("imageRow"))
                colours << row->findChild<QWidget*>("pickedPicture")->grab().toImage().pixelColor(55, 100);
            return colours;
        };
        TicketAttachments attachments(TicketAttachments::Form::StaffCreate);
        for (const QString& path : {red, green, blue})
            attachments.addCaptured(false, path);
        QTRY_COMPARE(shownColours(attachments), (QList<QColor>{Qt::red, Qt::green, Qt::blue}));
        // Red, green, blue becomes red, blue after this removal; then green is added at the end,
        // and the click removes red. Blue and green remain, and neither may be decoded again
        // although their rows have moved.
        attachments.removeImage(1);
        attachments.addCaptured(false, green);
        // A video changes the lists as well, but it has no picture to decode, so it must not add
        // to the count.
        attachments.addCaptured(true, QStringLiteral("/tmp/clip.mp4"));
        attachments.listsBox()->findChildren<QToolButton*>("removeImage").at(0)->click();
        testsupport::settle(50);
        QCOMPARE(attachments.newImages(), (QStringList{blue, green}));
        QTRY_COMPARE(shownColours(attachments), (QList<QColor>{Qt::blue, Qt::green}));
        // A second form shows red, which the first one has already removed. The picture must come
        // from the shared loader and not from the file.
        TicketAttachments other(TicketAttachments::Form::CustomerCreate);
        other.addCaptured(false, red);
        QTRY_COMPARE(shownColours(other), QList<QColor>{Qt::red});
        // Three files, three decodes, in spite of the removals, the re-added green and the second
        // form.
        QCOMPARE(loader.decodeCount() - before, 3);

        QTest::qWait(20); // a modification time of its own
        // Same path, other content. Without the wait before it the new file could carry the old
        // modification time, and the loader would go on showing red.
        picture(QStringLiteral("red.png"), Qt::yellow);
        TicketAttachments changed(TicketAttachments::Form::CustomerCreate);
        changed.addCaptured(false, red);
        QTRY_COMPARE(shownColours(changed), QList<QColor>{Qt::yellow});
        // Only the changed file was decoded again: one more than the three before.
        QCOMPARE(loader.decodeCount() - before, 4);
    }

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
        auto root = testsupport::makeRoot(QSize(700, 700), locale);
        auto* attachments = new TicketAttachments(TicketAttachments::Form::StaffCreate);
        root->setHome(attachments);
        // The file doesn't exist, so the picture shows how a row looks when its image can't be
        // read.
        attachments->addCaptured(false, world.documents() + QStringLiteral("/missing.png"));
        attachments->addCaptured(true, QStringLiteral("/tmp/clip.mp4"));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("ticket-attachments-") + locale, attachments->attachArea());
        attachments->_showAttachmentDialog();
        // A longer wait than before the first picture, so that the sheet has come to rest before
        // it is compared.
        testsupport::settle(400);
        auto* sheet = root->findChild<QWidget*>("attachmentSheet");
        QVERIFY(sheet);
        // The five entries of a staff form, counted in both languages; their English texts are
        // checked in sheetEntries.
        QCOMPARE(sheet->findChildren<QToolButton*>().size(), 5);
        QUENRIDGE_VERIFY_PICTURE(root.get(), QStringLiteral("ticket-attachment-sheet-") + locale,
                                 sheet->findChild<QToolButton*>("addPhotoEntry"), sheet->findChild<QToolButton*>("addPhotoEntry"));
    }
};

QUENRIDGE_TEST_MAIN(TestTicketAttachments)
#include "tst_ticket_attachments.moc"
