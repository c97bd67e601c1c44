// The ticket's add-note screen against the devserver: the Add button follows the text, the note body
// keeps the id's type and the text as typed, a stored note refreshes the notes page, reloads the opener
// and closes; a refused or unreached note keeps the screen open with its text; closing sends nothing.
#include "test_main.h"
#include "core/json.h"
#include "modules/ticket/ticket_note_create_screen.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <functional>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct Opened {
    std::unique_ptr<ui::Root> root;
    QPointer<TicketNotesCreateScreen> screen;
    std::shared_ptr<int> reloads = std::make_shared<int>(0);
    std::shared_ptr<std::function<void()>> atReload = std::make_shared<std::function<void()>>(); // run inside the reload
};

Opened open(const char* ticket, const QString& locale = QStringLiteral("en"))
{
    Opened opened{testsupport::makeRoot(QSize(700, 600), locale), nullptr};
    opened.root->setHome(new QWidget);
    auto reloads = opened.reloads;
    auto atReload = opened.atReload;
    opened.screen = new TicketNotesCreateScreen(json::parse(QByteArray(ticket))->as_object(), [reloads, atReload]() -> QCoro::Task<> {
        ++*reloads;
        if (*atReload)
            (*atReload)();
        co_return;
    });
    QCoro::Task<QVariant> pushed = opened.root->navigator()->push(opened.screen);
    Q_UNUSED(pushed);
    testsupport::settle();
    return opened;
}

} // namespace

class TestTicketNoteCreate : public QObject {
    Q_OBJECT

private slots:
    void addFollowsTheText()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(R"({"id":42})");
        auto* screen = opened.screen.data();
        QVERIFY(!screen->addButton()->isVisible());
        QTest::keyClick(screen->noteField(), Qt::Key_A);
        QVERIFY(screen->addButton()->isVisible());
        QTest::keyClick(screen->noteField(), Qt::Key_Backspace);
        QVERIFY(!screen->addButton()->isVisible());
    }

    void stored_data()
    {
        QTest::addColumn<QByteArray>("ticket");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("key");
        QTest::newRow("number id") << QByteArray(R"({"id":42,"subject":"x"})") << "Called back"
                                   << R"({"model":"TicketNote","ticket_id":42,"notes":"Called back"})"
                                   << "TicketNoteModelIdTicket_id42P1";
        QTest::newRow("text id") << QByteArray(R"({"id":"42"})") << "Called back"
                                 << R"({"model":"TicketNote","ticket_id":"42","notes":"Called back"})"
                                 << "TicketNoteModelIdTicket_id42P1";
        QTest::newRow("spaces as they are") << QByteArray(R"({"id":2})") << "   "
                                            << R"({"model":"TicketNote","ticket_id":2,"notes":"   "})"
                                            << "TicketNoteModelIdTicket_id2P1";
    }
    void stored()
    {
        QFETCH(QByteArray, ticket);
        QFETCH(QString, text);
        QFETCH(QString, body);
        QFETCH(QString, key);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(ticket.constData());
        QVERIFY(!HiveService::peek(key));
        bool pageAtReload = false;
        *opened.atReload = [&pageAtReload, key] { pageAtReload = bool(HiveService::peek(key)); };
        opened.screen->noteField()->setPlainText(text);
        opened.screen->addButton()->click();
        QTRY_VERIFY(!opened.screen); // closed
        const auto notes = world.server().requestsTo("api/addNote");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(QString::fromUtf8(notes.first().body), body);
        QCOMPARE(*opened.reloads, 1);
        QVERIFY(pageAtReload); // the notes page was refreshed before the reload
    }

    // A refused (422) or unreached note: the message, the screen open with its text, no reload; the
    // next Add sends it again. Closing sends nothing.
    void notStoredKeepsTheText_data()
    {
        QTest::addColumn<devserver::Override>("answer");
        QTest::newRow("422") << devserver::Override{.status = 422, .body = R"({"message":"The notes field is invalid."})"};
        QTest::newRow("no connection") << devserver::Override{.closeWithoutReply = -1};
    }
    void notStoredKeepsTheText()
    {
        QFETCH(devserver::Override, answer);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(R"({"id":2})");
        world.server().setOverride("api/addNote", answer);
        opened.screen->noteField()->setPlainText("Kept");
        opened.screen->addButton()->click();
        QTRY_VERIFY(!world.server().requestsTo("api/addNote").isEmpty());
        QTRY_VERIFY(!opened.screen->isUploading());
        QCOMPARE(opened.screen->noteField()->toPlainText(), QStringLiteral("Kept"));
        QVERIFY(opened.screen->addButton()->isVisible());
        QCOMPARE(*opened.reloads, 0);
        QCOMPARE(opened.root->navigator()->topScreen(), opened.screen.data());

        world.server().clearRequests();
        opened.screen->findChild<QAbstractButton*>("backButton")->click();
        QTRY_VERIFY(!opened.screen);
        QVERIFY(world.server().requestsTo("api/addNote").isEmpty());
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
        auto opened = open(R"({"id":2})", locale);
        opened.screen->noteField()->setPlainText("The printer was restarted.");
        testsupport::settle(50);
        QUENRIDGE_VERIFY_PICTURE(opened.root.get(), "ticket-note-create-" + locale, opened.screen->addButton(),
                                 opened.screen->findChild<QAbstractButton*>("backButton"));
    }
};

QUENRIDGE_TEST_MAIN(TestTicketNoteCreate)
#include "tst_ticket_note_create.moc"
