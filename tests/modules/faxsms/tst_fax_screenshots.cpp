// Pictures of the fax screens in English and Arabic: both detail screens, the note sheet and both forms.

#include "test_main.h"
#include "faxsms_fixture.h"

#include "modules/fax/fax_create_screen.h"
#include "modules/fax/fax_details_screen.h"
#include "modules/fax/fax_message_create_screen.h"
#include "modules/fax/fax_message_details_screen.h"
#include "modules/fax/fax_view_screen.h"
#include "modules/fax/fax_attachments.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QPlainTextEdit>
#include <QPushButton>

using FaxSession = faxtest::Session;

// One session serves all the pictures of a locale, so the steps depend on their order: each screen
// opens after the ones before it, and the note sheet has to be popped before the next form is
// opened.
class TestFaxScreenshots : public QObject {
    Q_OBJECT

private slots:
    void screens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void screens()
    {
        QFETCH(QString, locale);
        FaxSession session(locale, QSize(900, 820));
        // The suffix keeps the pictures of the two locales apart, as in fax_details_en and
        // fax_details_ar.
        const QString suffix = QStringLiteral("_") + locale;

        auto* details = session.open(new FaxDetailsScreen(session.group(1)));
        // Widgets without an accessor are looked up by object name, so renaming one in the screen
        // makes findChild return null here.
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_details" + suffix, details->findChild<QLabel*>("withText"),
                                 details->findChild<QWidget*>("organizationColumn"));

        const RecordMap group = session.group(1);
        auto* message = session.open(new FaxMessageDetailsScreen(group, group.at("messages").as_array().at(0).as_object()));
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_message_details" + suffix, message->findChild<QLabel*>("noteText"),
                                 message->findChild<QLabel*>("Status"));
        // The sheet gets 400 ms to come up before its button is clicked, and the click then gets
        // 100 ms to bring out the required line.
        message->_showNoteDialog();
        testsupport::settle(400);
        message->submitButton()->click(); // empty: shows the required line
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_note_sheet" + suffix, message->submitButton(),
                                 message->noteSheet()->findChild<QLabel*>("noteRequired"));
        // The empty submit leaves the sheet open, so it is closed by hand before the next screen.
        session.navigator()->pop();
        testsupport::settle(400);

        auto* create = session.open(new FaxCreateScreen(QStringLiteral("+1 416 555 0110"), QStringLiteral("customers")));
        // The number lists load in the background; a picture taken earlier could miss them.
        QTRY_VERIFY(create->optionsLoaded());
        create->attachments()->setDocumentPath(session.file("Purchase order 1042.pdf"));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_create" + suffix, create->numberPicker(), create->organizationPicker());
        // The same form is pictured a second time, now with the field for a typed number.
        create->chooseSource(QStringLiteral("MANUAL"));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_create_manual" + suffix, create->manualField());

        auto* reply = session.open(new FaxMessageCreateScreen(session.group(2)));
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_message_create" + suffix, reply->attachments()->attachArea(),
                                 reply->findChild<QLabel*>("Status"));

        // The viewer gets the preview of the latest message in conversation 1, read from the group
        // fetched above.
        auto* viewer = session.open(new PdfViewerFaxScreen(json::textOf(group.at("latest_message").at("preview"))));
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_viewer" + suffix, viewer->findChild<QPushButton*>("previewButton"));
    }
};

QUENRIDGE_TEST_MAIN(TestFaxScreenshots)
#include "tst_fax_screenshots.moc"
