// The SMS conversation against the devserver: mark as read, the bubbles' model, the reply and its
// outcomes, the information panel's choosers and their saves, and the back request.

#include "test_main.h"
#include "faxsms_fixture.h"

#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/sms_chat/sms_text.h"
#include "ui/screen_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QVariantAnimation>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

using FaxSession = faxtest::Session;

namespace {

RecordMap chatgroup(FaxSession& session, int id)
{
    const auto* found = session.server().store().find("Chatgroup", QString::number(id));
    return found ? *found : RecordMap();
}

struct Opened {
    SmschatDetailsScreen* screen;
    int refreshes = 0;
};

SmschatDetailsScreen* openChat(FaxSession& session, const RecordMap& record, int* refreshes)
{
    auto* screen = session.open(new SmschatDetailsScreen(record, [refreshes] { ++*refreshes; }));
    if (!QTest::qWaitFor([screen] { return !screen->employeesLoading(); }, 5000))
        qWarning("timed out waiting");
    testsupport::settle(50);
    return screen;
}

QComboBox* chooserIn(SmschatDetailsScreen* screen, const char* name)
{
    screen->openPanel();
    testsupport::settle(50);
    return screen->panel() ? screen->panel()->findChild<QComboBox*>(name) : nullptr;
}

void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestSmsConversation : public QObject {
    Q_OBJECT

private slots:
    void openingMarksReadOnce()
    {
        FaxSession session;
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 1), &refreshes);
        QTRY_COMPARE(session.server().requestsTo("api/markAsRead").size(), 1);
        QCOMPARE(faxtest::lastBody(session.server(), "api/markAsRead"),
                 json::parse(std::string_view(R"({"chatgroups_id":"1"})"))->as_object());
        QCOMPARE(json::textOf(chatgroup(session, 1).at("unread_count")), QStringLiteral("0"));
        QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Northwind Clinic"));
        testsupport::settle(200);
        QCOMPARE(session.server().requestsTo("api/markAsRead").size(), 1);
        QCOMPARE(refreshes, 0);
        // The bubbles: the own side is "by" 0; texts decoded; states and dates under them.
        auto* model = screen->messageList()->model();
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Hello, is the clinic open on Saturday?"));
        QVERIFY(!model->index(0, 0).data(faxsms::SmsMessageModel::OwnSideRole).toBool());
        QVERIFY(model->index(1, 0).data(faxsms::SmsMessageModel::OwnSideRole).toBool());
        QCOMPARE(model->index(1, 0).data(faxsms::SmsMessageModel::StateRole).toString(), QStringLiteral("Sent"));
        QCOMPARE(model->index(1, 0).data(faxsms::SmsMessageModel::DateRole).toString(), QStringLiteral("2026-12-10 09:05 AM"));
        // The list ends in view.
        QTRY_COMPARE(screen->messageList()->verticalScrollBar()->value(), screen->messageList()->verticalScrollBar()->maximum());
    }

    void undecodableAndTitles()
    {
        FaxSession session;
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 4), &refreshes);
        auto* model = screen->messageList()->model();
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("not base64!"));
        QCOMPARE(model->index(2, 0).data(faxsms::SmsMessageModel::DateRole).toString(), QString());
        session.navigator()->pop();
        auto* unnamed = openChat(session, chatgroup(session, 2), &refreshes);
        QCOMPARE(unnamed->titleLabel()->text(), QStringLiteral("N/A"));
        QCOMPARE(unnamed->messageList()->model()->index(1, 0).data().toString(), QString::fromUtf8("نعم، وصل صباح اليوم 🎉"));
    }

    // A long conversation: its first frame shows the newest message at the end, with nothing sliding
    // after it; scrolling up to the top brings the older messages in front, the bubbles in view staying
    // where they were, until the first message.
    void opensAtNewest()
    {
        FaxSession session;
        boost::json::array messages;
        for (int i = 1; i <= 2000; ++i)
            messages.push_back(boost::json::object{
                {"msg", faxsms::stringToBase64Url.encode(QStringLiteral("Message %1 about the visit").arg(i)).toStdString()},
                {"msg_status", 30},
                {"created_at", "2026-11-01T08:00:00Z"},
                {"by", i % 2}});
        RecordMap record{{"id", 1}, {"client_name", "Grace Okafor"}, {"status", 0}, {"chatmsgs", std::move(messages)}};

        struct FirstFrame : QObject {
            QListView* list = nullptr;
            bool painted = false;
            int value = -1, maximum = -1;
            QString newestInView;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (!painted && list && watched == list->viewport() && event->type() == QEvent::Paint) {
                    painted = true;
                    value = list->verticalScrollBar()->value();
                    maximum = list->verticalScrollBar()->maximum();
                    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
                    if (list->viewport()->rect().contains(list->visualRect(last)))
                        newestInView = last.data().toString();
                }
                return false;
            }
        } frame;
        auto* screen = new SmschatDetailsScreen(record, [] {});
        frame.list = screen->messageList();
        screen->messageList()->viewport()->installEventFilter(&frame);
        session.open(screen);
        QTRY_VERIFY(frame.painted);
        QVERIFY(frame.maximum > 0);
        QCOMPARE(frame.value, frame.maximum);
        QCOMPARE(frame.newestInView, QStringLiteral("Message 2000 about the visit"));
        auto* bar = screen->messageList()->verticalScrollBar();
        testsupport::settle(300);
        QCOMPARE(bar->value(), bar->maximum()); // no slide after the first frame

        // Up to the top: the older messages come in front of the one at the top, which stays put.
        auto* list = screen->messageList();
        auto* model = list->model();
        const int shown = model->rowCount();
        QVERIFY(shown < 2000);
        bar->setValue(0);
        QVERIFY(model->rowCount() > shown);
        QCOMPARE(list->indexAt(QPoint(20, 1)).data(faxsms::SmsMessageModel::MessageRole).toInt(), 2000 - shown);
        for (int i = 0; i < 20 && model->rowCount() < 2000; ++i)
            bar->setValue(0);
        QCOMPARE(model->rowCount(), 2000);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Message 1 about the visit"));
    }

    void dateCard_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("date");
        QTest::newRow("with a date") << R"({"last_message":{"created_at":"2024-05-01T10:00:00Z"}})"
                                     << "2024-05-01";
        QTest::newRow("no last message") << R"({})"
                                         << "No Date";
        QTest::newRow("null last message") << R"({"last_message":null})"
                                           << "No Date";
        QTest::newRow("no date in it") << R"({"last_message":{}})"
                                       << "";
        QTest::newRow("unreadable") << R"({"last_message":{"created_at":"soon"}})"
                                    << "";
        QTest::newRow("with an offset") << R"({"last_message":{"created_at":"2024-05-01T23:30:00+02:00"}})"
                                        << "2024-05-01";
    }
    void dateCard()
    {
        QFETCH(QString, record);
        QFETCH(QString, date);
        QCOMPARE(SmschatDetailsScreen::dateOf(json::parse(std::string_view(record.toStdString()))->as_object()), date);
    }

    void choosers_data()
    {
        QTest::addColumn<int>("editStatus"); // 0: the devserver's answer
        QTest::addColumn<QString>("bar");
        QTest::newRow("stored") << 0 << "Assign is saved successfully";
        QTest::newRow("refused") << 422 << "Not saved";
    }
    void choosers()
    {
        QFETCH(int, editStatus);
        QFETCH(QString, bar);
        FaxSession session;
        session.server().setOverride("api/getEmployees", {.status = 200, .body = R"({"3":"Rana Aziz","7":"Sam Lee"})"});
        if (editStatus)
            session.server().setOverride("api/edit", {.status = editStatus, .body = R"({"message":"The status is invalid."})"});
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 1), &refreshes);
        QComboBox* status = chooserIn(screen, "statusChooser");
        QVERIFY(status);
        QCOMPARE(status->currentText(), QStringLiteral("New"));
        choose(status, status->findText("Active"));
        QTRY_COMPARE(session.server().requestsTo("api/edit").size(), 1);
        const auto edit = session.server().requestsTo("api/edit").at(0);
        QVERIFY(edit.query.isEmpty());
        QCOMPARE(edit.body, QByteArray(R"({"id":"1","model":"Chatgroup","status":"10"})"));
        QTRY_COMPARE(session.bars.value(session.bars.size() - 1), bar);
        QCOMPARE(screen->status(), QStringLiteral("10"));
        if (!editStatus) {
            QTRY_VERIFY(!screen->frame()->isEndDrawerOpen());
            QCOMPARE(json::textOf(chatgroup(session, 1).at("status")), QStringLiteral("10"));
        } else {
            QVERIFY(screen->frame()->isEndDrawerOpen());
            QCOMPARE(status->currentText(), QStringLiteral("Active"));
        }
        // The owner: the employee's id as text; the empty entry sends nothing.
        QComboBox* owner = chooserIn(screen, "ownerChooser");
        QCOMPARE(owner->count(), 3);
        QCOMPARE(owner->currentIndex(), 0); // employee 1 is not among them
        QCOMPARE(owner->currentText(), QStringLiteral("Select Assign to"));
        choose(owner, owner->findData("7"));
        QTRY_COMPARE(session.server().requestsTo("api/edit").size(), 2);
        QCOMPARE(session.server().requestsTo("api/edit").at(1).body, QByteArray(R"({"id":"1","model":"Chatgroup","assign_to":"7"})"));
        choose(chooserIn(screen, "ownerChooser"), 0);
        QTest::qWait(100);
        QCOMPARE(session.server().requestsTo("api/edit").size(), 2);
    }

    void choosersWithoutEmployeesOrStatus()
    {
        FaxSession session;
        session.server().setOverride("api/getEmployees", {.status = 500, .body = "{}"});
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 4), &refreshes); // status 30, "Spam"
        QComboBox* owner = chooserIn(screen, "ownerChooser");
        QCOMPARE(owner->count(), 1);
        QCOMPARE(owner->currentText(), QStringLiteral("Select Assign to"));
        QComboBox* status = screen->panel()->findChild<QComboBox*>("statusChooser");
        QCOMPARE(status->currentText(), QStringLiteral("Select status"));
        QCOMPARE(screen->status(), QStringLiteral("30"));
        QCOMPARE(screen->panel()->findChild<QLabel*>("dateText")->text(), QString()); // "not a date"
    }

    void input()
    {
        FaxSession session;
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 1), &refreshes);
        QVERIFY(screen->sendButton()->isHidden());
        QTest::keyClicks(screen->input(), "a");
        QVERIFY(!screen->sendButton()->isHidden());
        QTest::keyClick(screen->input(), Qt::Key_Backspace);
        QVERIFY(screen->sendButton()->isHidden());
        QCOMPARE(screen->inputLines(), 1);
        // The field grows to 10 lines and back over one second.
        const int oneLine = screen->input()->height();
        screen->linesButton()->click();
        QCOMPARE(screen->inputLines(), 10);
        QCOMPARE(screen->linesAnimation()->duration(), 1000);
        QTRY_VERIFY(screen->input()->height() > oneLine && screen->linesAnimation()->state() == QAbstractAnimation::Running);
        QTRY_COMPARE_WITH_TIMEOUT(screen->input()->height(), screen->linesAnimation()->endValue().toInt(), 3000);
        QVERIFY(screen->input()->height() > oneLine + 8 * screen->input()->fontMetrics().lineSpacing());
        screen->linesButton()->click();
        QCOMPARE(screen->inputLines(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(screen->input()->height(), oneLine, 3000);

        // The send icon grows into view over 300 ms when a text is typed.
        QTest::keyClicks(screen->input(), "b");
        QCOMPARE(screen->sendAnimation()->duration(), 300);
        QVERIFY(screen->sendButton()->iconSize().width() < 24);
        QTRY_COMPARE(screen->sendButton()->iconSize(), QSize(24, 24));
    }

    // A bubble's text can be selected: the pointer over a bubble lays selectable text over it.
    void selectableBubbles_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void selectableBubbles()
    {
        QFETCH(QString, locale);
        FaxSession session(locale);
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 1), &refreshes);
        auto* list = screen->messageList();
        QVERIFY(list->model()->rowCount() > 1);
        QVERIFY(!screen->bubbleText(0));
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        list->scrollTo(last);
        testsupport::settle(50);
        QTest::mouseMove(list->viewport(), list->visualRect(last).center());
        emit list->entered(last); // offscreen windows get no hover events from a moved pointer
        QLabel* text = screen->bubbleText(last.row());
        QVERIFY(text);
        QCOMPARE(text->text(), last.data().toString());
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(text->isVisible());
        QVERIFY(list->visualRect(last).contains(text->geometry()));
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_conversation_selectable_" + locale, text);
        // Selecting all of it and copying puts the text on the clipboard.
        text->setSelection(0, int(text->text().size()));
        QCOMPARE(text->selectedText(), last.data().toString());
        // Another bubble takes the selectable text over.
        screen->openBubbleText(0);
        QVERIFY(!screen->bubbleText(last.row()));
        QVERIFY(screen->bubbleText(0));
        QTRY_COMPARE(list->findChildren<QLabel*>("bubbleText").size(), 1);
    }

    void send_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("stored") << "";
        QTest::newRow("500") << "500";
        QTest::newRow("server stopped") << "closed";
    }
    void send()
    {
        QFETCH(QString, answer);
        FaxSession session;
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 3), &refreshes);
        if (answer == "500")
            session.server().setOverride("api/sendMessageFromApp", {.status = 500, .body = R"({"message":"Server Error"})"});
        else if (answer == "closed")
            session.server().setOverride("api/sendMessageFromApp", {.closeWithoutReply = -1});
        const QString text = QString::fromUtf8("  Your refund is on its way 🚚");
        screen->input()->setPlainText(text);
        QPointer<SmschatDetailsScreen> alive(screen);
        screen->sendButton()->click();
        QTRY_COMPARE(session.server().requestsTo("api/sendMessageFromApp").size(), 1);
        const auto body = faxtest::lastBody(session.server(), "api/sendMessageFromApp");
        QCOMPARE(faxtest::keysOf(body), (QStringList{"chatgroups_id", "from", "to", "msg"}));
        QCOMPARE(body.at("from"), boost::json::value("+1 647 555 0132"));
        QCOMPARE(body.at("to"), boost::json::value("+1 905 555 0101"));
        QCOMPARE(body.at("msg"), boost::json::value(text.toStdString()));
        if (answer.isEmpty()) {
            QTRY_VERIFY(!alive);
            QCOMPARE(refreshes, 1);
            const auto stored = chatgroup(session, 3).at("chatmsgs").as_array();
            QCOMPARE(stored.back().at("msg"), boost::json::value(faxsms::stringToBase64Url.encode(text).toStdString()));
        } else {
            QTRY_COMPARE(session.bars.value(session.bars.size() - 1), QStringLiteral("Message not sent. Please try again."));
            QVERIFY(alive);
            QCOMPARE(session.top(), screen);
            QCOMPARE(screen->input()->toPlainText(), text);
            QCOMPARE(refreshes, 0);
            QVERIFY(screen->sendButton()->isEnabled());
        }
    }

    void closing()
    {
        FaxSession session;
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 1), &refreshes);
        QPointer<SmschatDetailsScreen> alive(screen);
        screen->closeButton()->click();
        QTRY_VERIFY(!alive);
        QCOMPARE(refreshes, 0);
        // The back request refreshes the list once, then closes once.
        auto* second = openChat(session, chatgroup(session, 1), &refreshes);
        alive = second;
        const int depth = session.navigator()->depth();
        QVERIFY(session.navigator()->requestBack());
        QTRY_VERIFY(!alive);
        QCOMPARE(refreshes, 1);
        QCOMPARE(session.navigator()->depth(), depth - 1);
    }
};

QUENRIDGE_TEST_MAIN(TestSmsConversation)
#include "tst_sms_conversation.moc"
