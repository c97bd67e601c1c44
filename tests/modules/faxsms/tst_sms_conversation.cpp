// The SMS conversation against the devserver: mark as read, the bubbles' model, the reply and its
// outcomes, the information panel's choosers and their saves, and the back request.

#include "test_main.h"
#include "replies_seen.h"
#include "faxsms_fixture.h"
#include "bubble_texts.h"
#include "../../fonts/tall_symbols.h"

#include "Api/crud_api.h"
#include "core/session.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/sms_chat/sms_text.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/forms/input_lock.h"
#include "ui/selectable_bubble_text.h"
#include "ui/screen_frame.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QVariantAnimation>
#include <QListView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextLayout>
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

// A conversation of these texts, the client's and the own side's in turn.
RecordMap conversationOf(const QStringList& texts)
{
    boost::json::array messages;
    for (int i = 0; i < texts.size(); ++i)
        messages.push_back(boost::json::object{{"msg", faxsms::stringToBase64Url.encode(texts[i]).toStdString()},
                                               {"msg_status", 30},
                                               {"created_at", "2026-11-01T08:00:00Z"},
                                               {"by", i % 2}});
    return RecordMap{{"id", 1}, {"client_name", "Grace Okafor"}, {"status", 0}, {"chatmsgs", std::move(messages)}};
}

// A row of the list as its delegate paints it, on green (or `ground`), with room below the height the list
// gives it (`height`, or the height its delegate measures).
QImage paintedRow(QListView* list, int row, int room = 0, int height = -1, QColor ground = QColor(0, 255, 0))
{
    const QModelIndex index = list->model()->index(row, 0);
    if (height < 0)
        height = list->sizeHintForIndex(index).height();
    QImage painted(list->viewport()->width(), height + room, QImage::Format_RGB32);
    painted.fill(ground);
    QPainter painter(&painted);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    option.rect = QRect(0, 0, painted.width(), height);
    option.direction = list->layoutDirection();
    list->itemDelegate()->paint(&painter, option, index);
    return painted;
}

bool isTextInk(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)}) < 100;
}

// Where a picture's text ink lies: black where it does, white elsewhere.
QImage inkOf(const QImage& picture)
{
    QImage ink(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink.setPixel(x, y, isTextInk(picture.pixel(x, y)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return ink;
}

// The texts of the bubble tests: every kind of line break, tabs, long tokens and words, Arabic, Persian,
// emoji, and seeded random texts.
QStringList bubbleTexts()
{
    QStringList texts{
        QStringLiteral("Meeting moved to 3 pm\u2028Room 4B, bring the contract"),
        QStringLiteral("First point\u2029Second point, ") + QStringLiteral("lorem ipsum ").repeated(12),
        QStringLiteral("one\rtwo\r\nthree\u2028four\u2029five\nsix"),
        QStringLiteral("Name: Li Wei\tPhone: 555 1234\tEmail: john.smith@example.com"),
        QStringLiteral("https://files.example.com/") + QStringLiteral("a1b2c3d4e5").repeated(30),
        QStringLiteral("مرحبا، هذه رسالة طويلة من فريق الدعم ").repeated(6) + QStringLiteral("\u2028شكرا"),
        QStringLiteral("پیشبینیپذیر").repeated(30),
        QStringLiteral("Thanks! 👍🎉\n") + QStringLiteral("😀").repeated(60),
        QStringLiteral("done\n"),
        QStringLiteral("Line %1 of the delivery notes for the visit\n").repeated(10).arg(1).trimmed(),
        QStringLiteral("नमस्ते दुनिया आप कैसे हैं धन्यवाद ").repeated(8),
        QStringLiteral("வணக்கம் உலகம் நன்றி ").repeated(10),
        QStringLiteral("Vie\u0323\u0302t Nguye\u0302\u0303n ba\u0306\u0323ng ").repeated(8),
        QStringLiteral("Total:120 Ref:(4) a.(b) 1,250.00 item)1 ").repeated(8),
        QStringLiteral("\uFEFFHello, the visit is at 3 pm ").repeated(4),
    };
    for (const auto& [name, text] : bubbletest::randomTexts(20261101, 16))
        texts << text;
    return texts;
}

// Where each row of the list lies, and whether the rows stack: each starts where the one above ends, and
// each is as tall as what its delegate paints (its bubble ends in the row's last few pixels). On screen,
// each row in view shows just what its delegate paints: nothing of a neighbour spills into it.
QString rowsOutOfPlace(QListView* list)
{
    // What the window shows of the list.
    const QImage shown = list->window()
                             ->grab(QRect(list->viewport()->mapTo(list->window(), QPoint(0, 0)), list->viewport()->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // The list's own ground, left of every bubble.
    const QColor ground = shown.pixelColor(1, shown.height() / 2);
    const int rows = list->model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QRect box = list->visualRect(list->model()->index(row, 0));
        if (row + 1 < rows && list->visualRect(list->model()->index(row + 1, 0)).top() != box.bottom() + 1)
            return QStringLiteral("row %1 ends at %2, the next starts at %3")
                .arg(row)
                .arg(box.bottom())
                .arg(list->visualRect(list->model()->index(row + 1, 0)).top());
        const QImage painted = paintedRow(list, row, 400, box.height());
        int lowest = -1;
        for (int y = 0; y < painted.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            for (int x = 0; x < painted.width(); ++x)
                if (line[x] != qRgb(0, 255, 0))
                    lowest = y;
        }
        if (lowest >= box.height() || lowest < box.height() - 6)
            return QStringLiteral("row %1 is %2 px high, its bubble ends at %3").arg(row).arg(box.height()).arg(lowest);
        if (box.top() >= 0 && box.bottom() < shown.height() &&
            shown.copy(box) != paintedRow(list, row, 0, box.height(), ground).copy(0, 0, box.width(), box.height()))
            return QStringLiteral("row %1 on screen is not the row its delegate paints").arg(row);
    }
    return {};
}

// The rows of a test run once in English and once in Arabic (column "locale").
void bothLanguages()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en") << "en";
    QTest::newRow("ar") << "ar";
}

} // namespace

class TestSmsConversation : public QObject {
    Q_OBJECT

private slots:
    // The test's own fallback font, taller than the bubble's, added before any text is laid out: the only font
    // that draws its symbols, so every font finds it among its fallbacks.
    void initTestCase() { QVERIFY(!testfonts::tallSymbols().isEmpty()); }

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
        QTest::newRow("refused") << 422 << "Not saved. The status is invalid.";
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
        QVERIFY(owner);
        QCOMPARE(owner->count(), 3);
        QCOMPARE(owner->currentIndex(), 0); // employee 1 is not among them
        QCOMPARE(owner->currentText(), QStringLiteral("Select Assign to"));
        session.server().hold("api/edit");
        const auto barsBefore = session.bars.size();
        choose(owner, owner->findData("7"));
        QTRY_COMPARE(session.server().heldCount("api/edit"), 1);
        QCOMPARE(session.server().requestsTo("api/edit").at(1).body, QByteArray(R"({"id":"1","model":"Chatgroup","assign_to":"7"})"));
        // The panel opened again while the owner is saved stays open when the answer lands.
        QPointer<QComboBox> reopened = chooserIn(screen, "ownerChooser");
        QVERIFY(reopened);
        QCOMPARE(reopened->currentText(), QStringLiteral("Sam Lee"));
        session.root->messageBar()->clear(); // the answer's bar shows at once
        session.server().release("api/edit");
        QTRY_COMPARE(session.bars.size(), barsBefore + 1);
        QCOMPARE(session.bars.last(), bar);
        testsupport::settle(50);
        QVERIFY(screen->frame()->isEndDrawerOpen());
        QVERIFY(reopened);
        choose(reopened, 0);
        QTRY_COMPARE(session.server().requestsTo("api/edit").size(), 2);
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
        QTRY_COMPARE(screen->input()->height(), screen->linesAnimation()->endValue().toInt());
        QVERIFY(screen->input()->height() > oneLine + 8 * screen->input()->fontMetrics().lineSpacing());
        screen->linesButton()->click();
        QCOMPARE(screen->inputLines(), 1);
        QTRY_COMPARE(screen->input()->height(), oneLine);

        // The send icon grows into view over 300 ms when a text is typed.
        QTest::keyClicks(screen->input(), "b");
        QCOMPARE(screen->sendAnimation()->duration(), 300);
        QVERIFY(screen->sendButton()->iconSize().width() < 24);
        QTRY_COMPARE(screen->sendButton()->iconSize(), QSize(24, 24));
    }

    // A bubble's text can be selected: the pointer over a bubble lays selectable text over it.
    void selectableBubbles_data() { bothLanguages(); }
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
        ui::SelectableBubbleText* text = screen->bubbleText(last.row());
        QVERIFY(text);
        QCOMPARE(text->text(), last.data().toString());
        QVERIFY(text->isVisible());
        QVERIFY(!text->accessibleName().isEmpty());
        QVERIFY(list->visualRect(last).contains(text->geometry()));
        QUENRIDGE_VERIFY_PICTURE(session.root.get(), "sms_conversation_selectable_" + locale, text);
        // The pointer drawn across it from its start selects its text; the copy key puts it on the clipboard.
        const QRect box = text->rect();
        const bool rtl = locale == QLatin1String("ar");
        const QPoint from(rtl ? box.right() : 0, 2);
        const QPoint to(rtl ? 0 : box.right(), box.bottom());
        QTest::mousePress(text, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, text->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(text, &move);
        QTest::mouseRelease(text, Qt::LeftButton, {}, to);
        QCOMPARE(text->selectedText(), last.data().toString());
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(text, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), last.data().toString());
        // Shift with an arrow gives a letter back; Select All takes all again.
        QTest::keySequence(text, QKeySequence::SelectAll);
        QCOMPARE(text->selectedText(), last.data().toString());
        QTest::keyClick(text, last.data().toString().isRightToLeft() ? Qt::Key_Right : Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(text->selectedText(), last.data().toString().chopped(1));
        // Another bubble takes the selectable text over.
        screen->openBubbleText(0);
        QVERIFY(!screen->bubbleText(last.row()));
        QVERIFY(screen->bubbleText(0));
        QTRY_COMPARE(list->findChildren<QWidget*>("bubbleText").size(), 1);
    }

    // The selectable text laid over a bubble is the bubble's text as it is painted: for every text of the
    // bubble tests, at several widths, in both languages, the text laid over each bubble shows the very
    // pixels of the text the bubble paints, every line of it inside its box, and reads as the message.
    void selectableTextIsThePaintedText_data() { bothLanguages(); }
    void selectableTextIsThePaintedText()
    {
        QFETCH(QString, locale);
        const QStringList texts = bubbleTexts();
        FaxSession session(locale);
        int refreshes = 0;
        auto* screen = openChat(session, conversationOf(texts), &refreshes);
        QListView* list = screen->messageList();
        QCOMPARE(list->model()->rowCount(), texts.size());
        for (const int width : {1000, 420}) {
            session.root->resize(width, 760);
            testsupport::settle(50);
            for (int row = 0; row < texts.size(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                QCOMPARE(index.data().toString(), texts[row]);
                screen->openBubbleText(row);
                QWidget* text = list->indexWidget(index);
                QVERIFY(text);
                const QRect rowBox = list->visualRect(index);
                const QString where = QStringLiteral("text %1, %2 px: laid over %3,%4 %5x%6 in a row %7 px high")
                                          .arg(row)
                                          .arg(width)
                                          .arg(text->x())
                                          .arg(text->y())
                                          .arg(text->width())
                                          .arg(text->height())
                                          .arg(rowBox.height());
                QVERIFY2(rowBox.contains(text->geometry()), qPrintable(where));
                const QRect inRow = text->geometry().translated(-rowBox.topLeft());
                const QImage painted = paintedRow(list, row, 0, rowBox.height()).copy(inRow);
                const QImage laidOver = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The same lines at the same places, whatever the fill; then the very same pixels.
                QVERIFY2(inkOf(laidOver) == inkOf(painted), qPrintable(where + QStringLiteral(": the text's ink lies elsewhere")));
                QVERIFY2(laidOver == painted, qPrintable(where));
            }
        }
    }

    // The rows of a conversation stack at every width the window takes, narrower and wider again: each row
    // starts where the one above ends and is as tall as its bubble, and on screen each row shows just what
    // its bubble paints.
    void rowsStackAtEveryWidth_data() { bothLanguages(); }
    void rowsStackAtEveryWidth()
    {
        QFETCH(QString, locale);
        FaxSession session(locale);
        int refreshes = 0;
        auto* screen = openChat(session, conversationOf(bubbleTexts().mid(0, 12)), &refreshes);
        QListView* list = screen->messageList();
        for (const int width : {1000, 420, 1000, 640, 360, 800}) {
            session.root->resize(width, 760);
            testsupport::settle(50);
            testsupport::capture(session.root.get(), QStringLiteral("sms_conversation_%1_%2").arg(width).arg(locale));
            for (const int at : {list->verticalScrollBar()->maximum(), list->verticalScrollBar()->maximum() / 2, 0}) {
                list->verticalScrollBar()->setValue(at);
                testsupport::settle(10);
                const QString wrong = rowsOutOfPlace(list);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 px, scrolled to %2: %3").arg(width).arg(at).arg(wrong)));
            }
        }
    }

    // Whatever a text holds, its bubble is measured as it is painted: nothing is painted beyond the row the
    // list gives it, the bubble reaches the row's end, and the text's ink stays inside the bubble; at
    // several widths, in both languages, over fixed and seeded random texts.
    void bubblesHoldTheirLines_data() { bothLanguages(); }
    void bubblesHoldTheirLines()
    {
        QFETCH(QString, locale);
        const QStringList texts = bubbleTexts();
        FaxSession session(locale);
        int refreshes = 0;
        auto* screen = openChat(session, conversationOf(texts), &refreshes);
        QListView* list = screen->messageList();
        QCOMPARE(list->model()->rowCount(), texts.size());
        for (const int width : {1000, 640, 420}) {
            session.root->resize(width, 760);
            testsupport::settle(50);
            for (int row = 0; row < texts.size(); ++row) {
                const int height = list->sizeHintForIndex(list->model()->index(row, 0)).height();
                const QImage painted = paintedRow(list, row, 400);
                QRect bubble;
                QRect ink;
                for (int y = 0; y < painted.height(); ++y) {
                    const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
                    for (int x = 0; x < painted.width(); ++x) {
                        if (line[x] != qRgb(0, 255, 0))
                            bubble |= QRect(x, y, 1, 1);
                        if (isTextInk(line[x]))
                            ink |= QRect(x, y, 1, 1);
                    }
                }
                const QString where = QStringLiteral("text %1, %2 px: a row %3 px high, the bubble %4 to %5, ink %6 to %7")
                                          .arg(row)
                                          .arg(width)
                                          .arg(height)
                                          .arg(bubble.top())
                                          .arg(bubble.bottom())
                                          .arg(ink.top())
                                          .arg(ink.bottom());
                QVERIFY2(bubble.bottom() < height && bubble.bottom() >= height - 6, qPrintable(where));
                QVERIFY2(ink.isNull() || bubble.adjusted(3, 3, -3, -3).contains(ink), qPrintable(where));
            }
        }
    }

    // Every kind of line break ends a line as a line feed does: the bubble of "A" CR "B" (or CRLF, a line or
    // a paragraph separator between them) is painted pixel for pixel as the bubble of "A" LF "B", its lines
    // one under another, each starting at the bubble's leading edge.
    void everyLineBreakEndsALine_data() { bothLanguages(); }
    void everyLineBreakEndsALine()
    {
        QFETCH(QString, locale);
        const QList<std::pair<QString, QString>> pairs{
            {QStringLiteral("Meeting moved to 3 pm"), QStringLiteral("Room 4B, bring the contract")},
            {QStringLiteral("نقل الاجتماع إلى الساعة ٣ مساء"), QStringLiteral("شكرا")},
        };
        const QStringList breaks{"\n", QStringLiteral("\u2028"), QStringLiteral("\u2029"), "\r", "\r\n"};
        // Each text twice in a row: once as the own side's message, once as the client's.
        QStringList texts;
        for (const auto& [first, second] : pairs)
            for (const QString& lineBreak : breaks)
                texts << first + lineBreak + second << first + lineBreak + second;
        FaxSession session(locale);
        int refreshes = 0;
        auto* screen = openChat(session, conversationOf(texts), &refreshes);
        QListView* list = screen->messageList();
        const bool rtl = locale == QLatin1String("ar");
        for (int p = 0; p < pairs.size(); ++p)
            for (int side = 0; side < 2; ++side) {
                const int row = p * 2 * breaks.size() + side;
                const QImage lineFeed = paintedRow(list, row);
                // The lines of ink, top to bottom (rows of ink a few rows apart belong to one line), each with
                // its last row and its edge nearest the screen's leading side.
                QList<std::pair<int, int>> lines;
                for (int y = 0; y < lineFeed.height(); ++y)
                    for (int x = 0; x < lineFeed.width(); ++x) {
                        if (!isTextInk(lineFeed.pixel(x, y)))
                            continue;
                        if (lines.isEmpty() || y > lines.back().first + 3)
                            lines.push_back({y, x});
                        lines.back().first = y;
                        lines.back().second = rtl ? std::max(lines.back().second, x) : std::min(lines.back().second, x);
                    }
                const QString where = QStringLiteral("%1, side %2").arg(texts[row]).arg(side);
                QVERIFY2(lines.size() == 2, qPrintable(QStringLiteral("%1: %2 lines of ink").arg(where).arg(lines.size())));
                QVERIFY2(std::abs(lines[0].second - lines[1].second) <= 3,
                         qPrintable(QStringLiteral("%1: lines start at %2 and %3").arg(where).arg(lines[0].second).arg(lines[1].second)));
                for (int b = 1; b < breaks.size(); ++b)
                    QVERIFY2(paintedRow(list, row + 2 * b) == lineFeed,
                             qPrintable(QStringLiteral("%1: U+%2").arg(where).arg(breaks[b].back().unicode(), 4, 16, QLatin1Char('0'))));
            }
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
        // A reply held back (a closed connection answers at once).
        const bool held = answer != "closed";
        if (held)
            session.server().hold("api/sendMessageFromApp");
        screen->sendButton()->click();
        QTRY_COMPARE(session.server().requestsTo("api/sendMessageFromApp").size(), 1);
        if (held) {
            // Nothing typed while the message is on its way: it would be gone with the screen.
            QVERIFY(screen->sending());
            screen->input()->setFocus();
            QTest::keyClicks(screen->input(), QStringLiteral(" soon"));
            QCOMPARE(screen->input()->toPlainText(), text);
            session.server().release("api/sendMessageFromApp");
        }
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
            QTRY_COMPARE(session.bars.value(session.bars.size() - 1),
                         answer == "500" ? QStringLiteral("Message not sent. Server Error")
                                         : QStringLiteral("Message not sent. The server could not be reached. Please try again."));
            QVERIFY(alive);
            QCOMPARE(session.top(), screen);
            QCOMPARE(screen->input()->toPlainText(), text);
            QCOMPARE(refreshes, 0);
            QVERIFY(screen->sendButton()->isEnabled());
            screen->input()->moveCursor(QTextCursor::End);
            QTest::keyClicks(screen->input(), QStringLiteral("!"));
            QCOMPARE(screen->input()->toPlainText(), text + QStringLiteral("!"));
        }
    }

    // While a reply is on its way the whole composer takes no input (its field, the lines toggle, Send),
    // and the screen's bar stays usable; it takes input again once the reply was not stored.
    void composerLockedWhileSending()
    {
        FaxSession session;
        int refreshes = 0;
        auto* screen = openChat(session, chatgroup(session, 3), &refreshes);
        session.server().setOverride("api/sendMessageFromApp", {.status = 422, .body = R"({"message":"The msg is invalid."})"});
        session.server().hold("api/sendMessageFromApp");
        screen->input()->setPlainText(QStringLiteral("On its way"));
        screen->sendButton()->click();
        QTRY_COMPARE(session.server().heldCount("api/sendMessageFromApp"), 1);
        for (QWidget* part : {static_cast<QWidget*>(screen->input()), static_cast<QWidget*>(screen->linesButton()),
                              static_cast<QWidget*>(screen->sendButton())})
            QVERIFY2(forms::takesNoInput(part), qPrintable(part->objectName()));
        QVERIFY(!forms::takesNoInput(screen->closeButton()));
        QTest::mouseClick(screen->linesButton(), Qt::LeftButton);
        QCOMPARE(screen->inputLines(), 1);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        testsupport::settle(50);
        QCOMPARE(session.server().requestsTo("api/sendMessageFromApp").size(), 1);
        session.server().release("api/sendMessageFromApp");
        QTRY_VERIFY(!screen->sending());
        QVERIFY(!forms::takesNoInput(screen->linesButton()));
        QTest::mouseClick(screen->linesButton(), Qt::LeftButton);
        QCOMPARE(screen->inputLines(), 10);
    }

    // A reply left while it is on its way (Back, the close icon, sign-out), for each kind of answer:
    // its outcome is told on the screen below in words, within its session only; a stored one refreshes
    // the list, and the text of one not stored comes back when the conversation is opened again.
    void replyLeftWhileSending_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("leave"); // "back", "close" or "sign-out"
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("said"); // the words after "Message not sent. "; empty: nothing told

        const QString page = "<html><body>503 Service Unavailable</body></html>";
        const QString unreached = "The server could not be reached. Please try again.";
        const struct {
            const char* answer;
            bool stored;
            QString said;
        } answers[] = {
            {"200 object", true, {}},
            {"200 list", true, {}},
            {"200 true", true, {}},
            {"200 empty", true, {}},
            {"200 HTML", false, unreached},
            {"422 message", false, "The msg field is required."},
            {"422 errors", false, "The msg may not be greater than 160 characters."},
            {"500 JSON", false, "The server ran into a problem (error 500). Please try again later."},
            {"503 HTML", false, "The server is unavailable right now (error 503). Please try again later."},
            {"time-out", false, "The server took too long to answer. Please try again."},
            {"closed", false, unreached},
        };
        for (const auto& row : answers)
            for (const char* leave : {"back", "close"})
                QTest::addRow("%s, %s", row.answer, leave) << row.answer << leave << row.stored << row.said;
        QTest::newRow("200 object, sign-out") << "200 object"
                                              << "sign-out" << true << QString();
        QTest::newRow("422 message, sign-out") << "422 message"
                                               << "sign-out" << false << QString();
    }
    void replyLeftWhileSending()
    {
        QFETCH(QString, answer);
        QFETCH(QString, leave);
        QFETCH(bool, stored);
        QFETCH(QString, said);
        FaxSession session;
        auto& server = session.server();
        const QString path = "api/sendMessageFromApp";
        const std::map<QString, devserver::Override> overrides = {
            {"200 object", {.body = R"({"status":true})"}},
            {"200 list", {.body = "[]"}},
            {"200 true", {.body = "true"}},
            {"200 empty", {.body = ""}},
            {"200 HTML", {.body = "<html><body>Sign in to the Wi-Fi</body></html>", .contentType = "text/html"}},
            {"422 message", {.status = 422, .body = R"({"message":"The msg field is required."})"}},
            {"422 errors", {.status = 422, .body = R"({"errors":{"msg":["The msg may not be greater than 160 characters."]}})"}},
            {"500 JSON", {.status = 500, .body = "{}"}},
            {"503 HTML", {.status = 503, .body = "<html><body>503 Service Unavailable</body></html>", .contentType = "text/html"}},
            {"time-out", {.never = true}},
            {"closed", {.never = true}},
        };
        server.setOverride(path, overrides.at(answer));
        const bool held = answer != "time-out" && answer != "closed";
        if (held)
            server.hold(path);
        const auto timeout = CrudApi::writeTimeout;
        const auto restore = qScopeGuard([&] {
            CrudApi::writeTimeout = timeout;
            server.release(path);
            server.goOnline();
        });
        CrudApi::writeTimeout = std::chrono::milliseconds(answer == "time-out" ? 2000
                                                                               : 60'000); // once the screen is left, on a busy machine too

        int refreshes = 0;
        const RecordMap record = chatgroup(session, 3);
        auto* screen = openChat(session, record, &refreshes);
        QPointer<SmschatDetailsScreen> alive(screen);
        const QString text = QStringLiteral("Your refund is on its way");
        screen->input()->setPlainText(text);
        const testsupport::RepliesSeen replies(server);
        screen->sendButton()->click();
        QTRY_COMPARE(server.requestsTo(path).size(), 1);

        if (leave == "back")
            QVERIFY(session.navigator()->requestBack());
        else if (leave == "close")
            screen->closeButton()->click();
        else
            QCoro::waitFor(AppCubit::get(screen)->logout(screen));
        QTRY_VERIFY(!alive);
        const int refreshedOnLeaving = refreshes;
        session.bars.clear();
        if (held)
            server.release(path);
        else if (answer == "closed")
            server.goOffline();

        if (leave == "sign-out") {
            QVERIFY(replies.allAnswered(path)); // answered, timed out or cut off, and handled
            QVERIFY2(session.bars.isEmpty(), qPrintable(session.bars.join(" | ")));
            QCOMPARE(refreshes, refreshedOnLeaving);
            // The next session opens the conversation empty.
            QVERIFY(session.world.signIn(QStringLiteral("admin")));
            session.root->setHome(new QLabel(QStringLiteral("home")));
        } else if (stored) {
            QTRY_COMPARE(refreshes, refreshedOnLeaving + 1);
            QVERIFY(replies.allAnswered(path));
            QVERIFY2(session.bars.isEmpty(), qPrintable(session.bars.join(" | ")));
        } else {
            QTRY_VERIFY(!session.bars.isEmpty());
            QCOMPARE(session.bars.last(),
                     QStringLiteral("Message not sent. ") + said +
                         QStringLiteral(" Your message is back in the reply field when you open the conversation again."));
            QCOMPARE(refreshes, refreshedOnLeaving);
        }
        server.goOnline();
        auto* again = openChat(session, record, &refreshes);
        QCOMPARE(again->input()->toPlainText(), stored || leave == "sign-out" ? QString() : text);
        // Taken back once: a third opening starts empty.
        again->closeButton()->click();
        testsupport::settle(50);
        QCOMPARE(openChat(session, record, &refreshes)->input()->toPlainText(), QString());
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
