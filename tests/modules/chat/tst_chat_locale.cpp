// The chat's dates and times on a machine set to another language than the interface, in a zone far
// from UTC: the room's day separators, the time under each bubble and the times of the room list are
// written as the interface writes them, in English and in Arabic.
#include "test_main.h"
#include "chat_world.h"
#include "machine_locale.h"

#include "core/clock.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"

#include <QLocale>

using namespace chattest;
using namespace std::chrono_literals;

// Puts four messages with fixed local send times into a room and compares the text laid out for
// each row with literal strings, once per interface language. initMain() first gives the process a
// foreign locale and zone, and initTestCase() stops the run if that locale did not take. The clock
// is pinned for each row, because "Today" and "Yesterday" depend on it, and cleanup() releases it.
// The room list's times are checked by calling its formatter directly.
class TestChatLocale : public QObject {
    Q_OBJECT

public:
    static void initMain()
    {
        testsupport::useMachineLocale("tr_TR.UTF-8");
        // The zone makes a mix-up of local and UTC days visible: 00:15 on June 10 is 11:30 UTC on
        // June 9, so a separator worked out in UTC would not start "Today" at that message.
        qputenv("TZ", "Pacific/Chatham"); // 12 h 45 min ahead of UTC in June
    }

private slots:
    void initTestCase()
    {
        const QLocale machine = QLocale::system();
        // QLocale falls back to C when the requested locale cannot be used. The rows would then
        // prove nothing about a foreign machine, so this fails instead.
        QVERIFY2(machine.language() != QLocale::English && machine.language() != QLocale::C, qPrintable(machine.name()));
    }

    // Runs after each row, also after a failed one, so a pinned time never reaches the next.
    void cleanup() { Clock::setNow(std::nullopt); }

    void roomDatesAndTimes_data()
    {
        // The Unicode isolate marks, first strong and pop, which keep a date or time in one piece
        // inside right-to-left text.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        const QString am(QChar(0x0635)), pm(QChar(0x0645));
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("separators"); // of each row; empty where the row has none
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("listTimes"); // the room list's, of a message today and of an older one
        // The last separator is empty because the noon message falls on the same day as the one
        // before it.
        QTest::newRow("en") << "en" << QStringList{"Jun 08, 2026", "Yesterday", "Today", ""}
                            << QStringList{"4:05 PM", "9:30 AM", "12:15 AM", "12:00 PM"} << QStringList{"4:05 PM", "Jun 08"};
        // Arabic differs only by the isolates and the one-letter day period; digits, month names,
        // "Yesterday" and "Today" are expected as in English.
        QTest::newRow("ar") << "ar" << QStringList{fsi + "Jun 08, 2026" + pdi, "Yesterday", "Today", ""}
                            << QStringList{fsi + "4:05 " + pm + pdi, fsi + "9:30 " + am + pdi, fsi + "12:15 " + am + pdi,
                                           fsi + "12:00 " + pm + pdi}
                            << QStringList{fsi + "4:05 " + pm + pdi, fsi + "Jun 08" + pdi};
    }
    void roomDatesAndTimes()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, separators);
        QFETCH(QStringList, times);
        QFETCH(QStringList, listTimes);
        const QDate today(2026, 6, 10);
        const QDateTime now(today, QTime(18, 0));
        Clock::setNow(now);
        ChatWorld chat(QStringLiteral("admin"), locale);
        QVERIFY(chat.readyAsAdmin());
        // Generated with no messages, so the rows counted below are just the four sent here.
        const auto quiet = chat.peer().generateRoom("Night shift", {"admin", "staff"}, 0);
        auto* room = chat.open(new ChatScreen(QString::number(quiet), QStringLiteral("Night shift"), QStringLiteral("admin"),
                                              QStringLiteral("opener-token"), QStringLiteral("Group chat"),
                                              ChatScreen::Timings{10ms, 2000ms, 10ms, 300ms, 400ms}, chat.manager.get()));
        QTRY_VERIFY(!room->isLoading());
        const QList<QDateTime> sent = {QDateTime(today.addDays(-2), QTime(16, 5)), QDateTime(today.addDays(-1), QTime(9, 30)),
                                       QDateTime(today, QTime(0, 15)), QDateTime(today, QTime(12, 0))};
        for (int i = 0; i < sent.size(); ++i) {
            const QByteArray body = QByteArrayLiteral(R"({"text":"message"})").toBase64();
            // Handed straight to the room's handler, bypassing the socket. The text travels as
            // Base64 of a JSON object, and the time as epoch milliseconds, which carry no zone.
            room->_handleWebSocketMessage(boost::json::object{{"event", "chat_message"},
                                                              {"data",
                                                               boost::json::object{{"id", 9001 + i},
                                                                                   {"room", quiet},
                                                                                   {"username", "staff"},
                                                                                   {"message", body.toStdString()},
                                                                                   {"created_at", sent[i].toMSecsSinceEpoch()}}}});
        }
        ChatMessageView* view = room->messageView();
        // Four messages make four rows: a separator is part of its message's layout, not a row of
        // its own.
        QTRY_COMPARE(view->messageModel()->rowCount(), int(sent.size()));
        QStringList shownSeparators, shownTimes;
        for (int row = 0; row < view->messageModel()->rowCount(); ++row) {
            const BubbleLayout& layout = view->bubbleDelegate()->layoutFor(row, view->viewport()->width());
            shownSeparators << layout.separatorText;
            shownTimes << layout.timeText;
        }
        QCOMPARE(shownSeparators, separators);
        QCOMPARE(shownTimes, times);

        // The list shows a time for today's message but only month and day, without the year, for
        // the one two days old.
        const QStringList shownListTimes = {ChatListScreen::_formatMessageTime(QDateTime(today, QTime(16, 5)).toMSecsSinceEpoch(), now),
                                            ChatListScreen::_formatMessageTime(sent[0].toMSecsSinceEpoch(), now)};
        QCOMPARE(shownListTimes, listTimes);
    }
};

QUENRIDGE_TEST_MAIN(TestChatLocale)
#include "tst_chat_locale.moc"
