// Pictures of the shared parts of the module screens, in English and Arabic: the note view, the phone
// field, the send-fax and send-SMS buttons, and the filter editor with its selection dialog.

#include "test_main.h"
#include "scratch_stores.h"
#include "screenshot.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/filters/filter_editor_base.h"
#include "widgets/formFields/phone_number_field.h"
#include "widgets/html/note_html_view.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using testsupport::SignedInSession;

// Renders the parts at a fixed size of 420 by 760 and compares pictures, so anything that changes
// from run to run, such as an image still loading, would make it fail.
class TestSharedPartsGallery : public QObject {
    Q_OBJECT
    SignedInSession session;

    // Returns a screen without a parent; gallery() pushes it onto the navigator. The parts are
    // stacked so that one picture covers them all, with the stretch at the end keeping them at the
    // top.
    QWidget* partsScreen()
    {
        auto* screen = new QWidget;
        // Makes the screen paint its own background, as a plain QWidget leaves that to what lies
        // behind it.
        screen->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(screen);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        auto* note = new NoteHtmlView(
            QStringLiteral("<p><b>Called the customer</b> about the printer &amp; the <i>toner</i>.</p>"
                           "<ul><li>Asked for the model</li><li>Sent the <a href=\"https://example.com/manual\">manual</a></li></ul>"
                           "<p>Picture: <img src=\"storage/pic.png\" width=\"48\" height=\"32\"></p>"
                           "<p dir=\"rtl\">ملاحظة باللغة العربية</p>"));
        column->addWidget(new QLabel("Note"));
        column->addWidget(note);
        auto* phone = new PhoneNumberField;
        // Eight digits are too few for the field's default country, so this one is drawn with its
        // error. The second field has all ten and is drawn without.
        phone->numberEdit()->setText("(416) 555-01");
        column->addWidget(phone);
        auto* phoneOk = new PhoneNumberField;
        phoneOk->numberEdit()->setText("(416) 555-0100");
        column->addWidget(phoneOk);
        column->addWidget(new SendFaxUsingNumberWidget("+1 416 555 0100", "customers"));
        column->addWidget(new SendSmsUsingNumberWidget("+1 416 555 0100", "customer"));
        column->addStretch();
        return screen;
    }

private slots:
    void init()
    {
        session.open();
        // The fax and SMS buttons take up no space without permission 32010, and the picture would
        // lack them. It has to be stored before the screen is built.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("permissions", QStringLiteral("[32010]"), session::Work::now())));
        // The same 48 by 32 as the width and height in the note's img tag, so the picture is drawn
        // unscaled.
        QImage image(48, 32, QImage::Format_ARGB32);
        image.fill(QColor(0x67, 0x58, 0xEA));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The bytes are captured by value because the route is called long after init() has
        // returned.
        session.server->route("GET", "storage/pic.png",
                              [png](const devserver::Request&) { return devserver::Response::text(200, png, "image/png"); });
    }
    void cleanup() { session.close(); }

    void gallery_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    // Each block has its own root, which is destroyed at the closing brace, so the second picture
    // starts without screens or popups of the first.
    void gallery()
    {
        QFETCH(QString, locale);
        {
            auto root = testsupport::makeRoot(QSize(420, 760), locale);
            QWidget* screen = partsScreen();
            ui::Navigator::of(root.get())->push(screen);
            // Waits longer than the default because the note's picture is fetched from the
            // devserver and must be in place before the comparison.
            testsupport::settle(300);
            QUENRIDGE_VERIFY_PICTURE(root.get(), "shared_parts_" + locale, screen);
        }
        {
            auto root = testsupport::makeRoot(QSize(420, 760), locale);
            auto* editor = new FilterEditorBase(
                {.model = "Chatgroup",
                 .criteria = {{"status", "Status", {{"0", "New"}, {"10", "Active"}, {"20", "Finished"}, {"30", "Spam"}}}},
                 .sortingFields = {{"created_at", "Created Date"}},
                 .searchingFields = {{"subject", "Subject"}}});
            ui::Navigator::of(root.get())->push(editor);
            editor->nameEdit()->setText("Open conversations");
            // The ids are given in the opposite order to the configuration, so the picture also
            // shows the box listing "Active" before "New".
            editor->criterionBox(0)->setSelectedIds({"10", "0"});
            testsupport::settle();
            QUENRIDGE_VERIFY_PICTURE(root.get(), "filter_editor_" + locale, editor->nameEdit());
            editor->criterionBox(0)->openDialog();
            testsupport::settle(300);
            QUENRIDGE_VERIFY_PICTURE(root.get(), "filter_editor_dialog_" + locale, editor->criterionBox(0));
        }
    }
};

// The moc include has to follow the class, which is declared with Q_OBJECT in this .cpp file.
QUENRIDGE_TEST_MAIN(TestSharedPartsGallery)
#include "tst_shared_parts_gallery.moc"
