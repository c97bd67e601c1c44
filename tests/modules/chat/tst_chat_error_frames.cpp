// A chat "error" frame of any size and shape (2 MB, 5,000 characters with and without spaces, an HTML
// page, invalid UTF-8, a JSON object or list) on the chat home's banner, the new-chat error page and the
// new-group bar: each tells a few lines of words ("Unknown error" when the frame says nothing in words),
// never markup or a structure, and takes no more than its share of the window.
#include "test_main.h"
#include "chat_home_world.h"

#include "long_replies.h"

#include <QLabel>

using namespace chattest;
using namespace std::chrono_literals;

namespace {

// The most characters a place is given to lay out, and what it must never show.
constexpr qsizetype shownBound = 1000;
// Besides markup, these are the openings of the object and the list that shapeNamed() makes,
// written with and without quotes: {text and {"text for the object, [one and ["one for the list.
const QStringList tellTales = {"<!DOCTYPE", "<div", "<p>", "</", "{text", "{\"text", "[one", "[\"one"};

// The names must match those in the rows of errorFrameIsToldInAFewLines_data() letter for letter:
// a name not matched by an if falls through to the JSON list at the end.
boost::json::value shapeNamed(const QString& shape)
{
    if (shape == QLatin1String("2 MB")) {
        const QByteArray text = testsupport::longWords();
        return boost::json::string(text.constData(), std::size_t(text.size()));
    }
    if (shape == QLatin1String("5,000 words")) {
        const QByteArray text = testsupport::longWords(5000);
        return boost::json::string(text.constData(), std::size_t(text.size()));
    }
    if (shape == QLatin1String("5,000 without a space"))
        return boost::json::string(std::string(5000, 'W'));
    if (shape == QLatin1String("HTML page"))
        return boost::json::string("<!DOCTYPE html><html><body><div><p>Something went <b>wrong</b>.</p></div></body></html>");
    // 0xC3 opens a two-byte sequence but a space follows it, and 0xFF and 0xFE cannot occur in
    // UTF-8 at all. Each of these three bytes is expected to become one U+FFFD, which gives the
    // three in the row's expected text.
    if (shape == QLatin1String("invalid UTF-8"))
        return boost::json::string("Caf\xC3 \xFF\xFE room");
    if (shape == QLatin1String("JSON object"))
        return boost::json::object{{"text", "nested"}};
    return boost::json::array{"one", "two"};
}

// Gathers the findings instead of stopping at the first, so one failure tells them all; an empty
// list means the text passed. Exactly 1000 characters still pass, 1001 do not.
QStringList findings(const QString& text)
{
    QStringList found;
    if (text.size() > shownBound)
        found << QStringLiteral("%1 characters laid out").arg(text.size());
    for (const QString& tale : tellTales)
        if (text.contains(tale))
            found << QStringLiteral("shows %1: %2").arg(tale, text.left(80));
    return found;
}

} // namespace

class TestChatErrorFrames : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatHomeWorld> chat;

private slots:
    // Qt Test calls this after each row, also when a failed check has ended the row early, so no
    // row starts with the previous row's world.
    void cleanup() { chat.reset(); }

    void errorFrameIsToldInAFewLines_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("said"); // the words told, when they are known
        for (const char* place : {"home", "new chat", "new group"}) {
            const auto row = [place](const char* shape, const QString& said) {
                QTest::addRow("%s: %s", place, shape) << QString::fromLatin1(place) << QString::fromLatin1(shape) << said;
            };
            // An empty expectation marks text too long to be told whole; the test then looks for a
            // closing ellipsis instead.
            row("2 MB", {});
            row("5,000 words", {});
            row("5,000 without a space", {});
            row("HTML page", QStringLiteral("Unknown error"));
            row("invalid UTF-8", QStringLiteral("Caf\uFFFD \uFFFD\uFFFD room"));
            // For {"text": "nested"} the home is expected to give up on the structure, while the
            // other two places tell the word inside it. The list below follows the same split,
            // with its first element as the word.
            row("JSON object", place == std::string_view("home") ? QStringLiteral("Unknown error") : QStringLiteral("nested"));
            row("JSON list", place == std::string_view("home") ? QStringLiteral("Unknown error") : QStringLiteral("one"));
        }
    }
    void errorFrameIsToldInAFewLines()
    {
        QFETCH(QString, place);
        QFETCH(QString, shape);
        QFETCH(QString, said);
        chat = std::make_unique<ChatHomeWorld>();
        QVERIFY(chat->world.ready());
        // Stays null for the new group, whose error appears as a message bar; the checks below
        // choose their branch by it.
        QLabel* label = nullptr;
        if (place == QLatin1String("home")) {
            auto* home = chat->openHome();
            QTRY_VERIFY(home->isConnected());
            label = home->findChild<QLabel*>(QStringLiteral("chatHomeErrorText"));
        } else {
            auto* create = chat->open(new ChatCreateScreen(fastCreate(), chat->manager.get()));
            QTRY_VERIFY(create->sessionToken().has_value());
            QTRY_VERIFY(!create->isLoading());
            if (place == QLatin1String("new group")) {
                QTest::mouseClick(create->newChannelCard(), Qt::LeftButton);
                auto* group = qobject_cast<ChatListUsers*>(chat->navigator()->topScreen());
                QVERIFY(group);
                QTRY_VERIFY(!group->isLoading() && group->isConnected());
            } else {
                label = create->findChild<QLabel*>(QStringLiteral("usersErrorText"));
            }
        }
        // Notices from the setup are dropped here, so that the wait for exactly one bar counts the
        // error's own.
        chat->bars.clear();
        chat->peer().push(boost::json::object{{"event", "error"}, {"data", shapeNamed(shape)}});

        QString told;
        const int windowHeight = chat->root->height();
        if (label) {
            QTRY_VERIFY(label->isVisible() && !label->text().isEmpty());
            QTest::qWait(400); // the banner's opening
            told = label->text();
            QVERIFY2(label->height() <= windowHeight / 2, qPrintable(QStringLiteral("%1 px high").arg(label->height())));
            // A label could also keep to half of a window that had grown to hold it, so the window
            // must still have the height taken before the wait.
            QVERIFY(label->window()->height() == windowHeight);
        } else {
            QTRY_COMPARE(chat->bars.size(), 1);
            told = chat->bars.first();
            QVERIFY2(told.startsWith(QLatin1String("Error:")), qPrintable(told.left(80)));
            QVERIFY(chat->root->messageBar()->height() <= windowHeight / 2);
        }
        chat->root->grab();
        const QStringList found = findings(told);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
        // Contains rather than equals, since the bar puts "Error:" before the words. Without known
        // words the text must end in U+2026, the ellipsis that shows it was cut.
        if (!said.isEmpty())
            QVERIFY2(told.simplified().contains(said), qPrintable(told));
        else
            QVERIFY2(told.endsWith(QChar(0x2026)), qPrintable(told.right(40)));
    }
};

QUENRIDGE_TEST_MAIN(TestChatErrorFrames)
#include "tst_chat_error_frames.moc"
