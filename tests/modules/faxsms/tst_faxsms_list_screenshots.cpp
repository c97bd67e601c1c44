// Pictures of the fax and SMS lists and forms in English and Arabic: the fax list wide and narrow, the
// disabled page and the new-SMS form with its country search.

#include "test_main.h"
#include "faxsms_fixture.h"

#include "modules/fax/fax_disabled_screen.h"
#include "modules/fax/fax_view_screen.h"
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
#include "modules/sms_chat/SmsChat_create_screen.h"
#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/sms_chat/SmsChat_view_screen.h"
#include "modules/sms_chat/sms_disabled_screen.h"
#include "shared/list/saved_filter_strip.h"
#include "ui/screen_frame.h"
#include "widgets/filters/multi_select_box.h"
#include "shared/list/module_list_screen.h"
#include "widgets/formFields/phone_number_field.h"

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using FaxSession = faxtest::Session;

// Drives the fax and SMS screens through a test session, once for each data row, and takes a named
// picture at each stage. Each test function builds its own session from the row's locale, opens
// screens in it one after another, waits for loading to end where a screen loads data, lets the
// screen settle and only then takes the picture. The row's locale ends every picture name, so the
// English and Arabic runs never share one. Steps within a function build on each other: later
// pictures show what earlier steps typed, chose or opened.
class TestFaxSmsListScreenshots : public QObject {
    Q_OBJECT

private slots:
    void faxList_data()
    {
        // Columns come before rows, and each row's values follow the column order and types. Qt
        // Test stores a plain literal such as "en" as a QString, which is what QFETCH asks for.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::newRow("en 1400") << "en" << 1400;
        QTest::newRow("en 700") << "en" << 700;
        QTest::newRow("ar 1400") << "ar" << 1400;
        QTest::newRow("ar 700") << "ar" << 700;
        QTest::newRow("en 1040") << "en" << 1040; // two wide cards: the titles at their leading edge
        QTest::newRow("ar 1040") << "ar" << 1040;
    }
    // Qt Test pairs this with faxList_data by name and runs it once for each row there.
    void faxList()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        FaxSession session(locale, QSize(width, 900));
        auto* screen = session.open(new FaxViewScreen);
        // Polls while events keep running, so the load can finish; a plain check here would judge
        // the list before its rows arrive.
        QTRY_VERIFY(!screen->list()->loader()->isLoading());
        testsupport::settle(400);
        // The width goes in first, then the locale: the row "en 700" gives fax_list_700_en.
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), QStringLiteral("fax_list_%1_%2").arg(width).arg(locale), screen->list()->grid(),
                                 screen->chips());
    }

    void disabledAndNewSms_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void disabledAndNewSms()
    {
        QFETCH(QString, locale);
        FaxSession session(locale, QSize(900, 820));
        const QString suffix = QStringLiteral("_") + locale;
        auto* disabled = session.open(new FaxDisabledScreen);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "fax_disabled" + suffix, disabled->backButton());

        auto* form = session.open(new SmschatCreateScreen(QStringLiteral("+1 905 555 0120"), QStringLiteral("customer")));
        // The organisations have to be there first: on an empty box, choosing index 0 selects
        // nothing.
        QTRY_VERIFY(form->organizationBox()->count() > 0);
        form->organizationBox()->setCurrentIndex(0);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
        // sends it itself to reach whatever listens for a real pick.
        emit form->organizationBox()->activated(0);
        form->messageEdit()->setPlainText(QStringLiteral("Your order is ready for pickup.\nThank you!"));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_create" + suffix, form->sendButton(), form->organizationBox());
        // Looked up by its data rather than its text, so the same lookup serves both languages;
        // findData gives -1 if no entry carries it.
        const int manual = form->sourceBox()->findData("manual");
        form->sourceBox()->setCurrentIndex(manual);
        emit form->sourceBox()->activated(manual);
        testsupport::settle(100);
        form->phoneField()->numberEdit()->setText(QStringLiteral("41655"));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_create_manual" + suffix, form->phoneField());
        // The country search opens as its own dialog.
        form->phoneField()->countryButton()->click();
        testsupport::settle(100);
        // The search is reached as a child of the phone field, and click() has to return while it
        // is still open for these lines to run.
        auto* dialog = form->phoneField()->findChild<CountryPickerDialog*>();
        QVERIFY(dialog);
        dialog->searchEdit()->setText(QStringLiteral("can"));
        testsupport::settle(100);
        // The picture is of the dialog itself, not of the session's root as elsewhere.
        QUENRIDGE_VERIFY_PICTURE(dialog, "sms_country_search" + suffix, dialog->list());
        dialog->reject();
    }

    void smsScreens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void smsScreens()
    {
        QFETCH(QString, locale);
        FaxSession session(locale, QSize(1100, 820));
        const QString suffix = QStringLiteral("_") + locale;
        auto* list = session.open(new SmschatViewScreen);
        QTRY_VERIFY(!list->list()->loader()->isLoading());
        testsupport::settle(400);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_list" + suffix, list->list()->grid(), list->strip()->allChip());

        auto* disabled = session.open(new SmsDisabledScreen);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_disabled" + suffix, disabled->backButton());

        // The session's server must already hold chat group 1, since the result is dereferenced at
        // once; the record is a copy.
        const RecordMap record = *session.server().store().find("Chatgroup", "1");
        auto* chat = session.open(new SmschatDetailsScreen(record, [] {}));
        QTRY_VERIFY(!chat->employeesLoading());
        testsupport::settle(1200);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_conversation" + suffix, chat->messageList(), chat->closeButton());
        chat->openPanel();
        testsupport::settle(500);
        // The chooser is found by its object name, so renaming it in the panel makes this lookup
        // return null.
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_conversation_panel" + suffix,
                                 chat->panel()->findChild<QComboBox*>("statusChooser"));
        chat->frame()->closeDrawer();
        testsupport::settle(300);
        const RecordMap arabic = *session.server().store().find("Chatgroup", "2");
        auto* second = session.open(new SmschatDetailsScreen(arabic, [] {}));
        // A draft only: it is typed but never sent, so the picture has the text still in the
        // input.
        second->input()->setPlainText(QStringLiteral("Thanks, we will call you."));
        testsupport::settle(1200);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_conversation_arabic" + suffix, second->messageList(), second->closeButton());

        auto* editor = session.open(new SmsChatCreateFilterScreen);
        editor->nameEdit()->setText(QStringLiteral("Open chats"));
        editor->criterionBox(0)->setSelectedIds({"10", "0"});
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_filter_editor" + suffix, editor->saveButton(), editor->nameEdit());
    }
};

QUENRIDGE_TEST_MAIN(TestFaxSmsListScreenshots)
#include "tst_faxsms_list_screenshots.moc"
