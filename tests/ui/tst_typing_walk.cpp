// Typed = shown = sent, over every registered form (and the forms lists open by no route): into every text field
// a user can type in, text is typed past the field's limit and a longer text is pasted over it. Every
// textEdited and textChanged the field sends carries the text it then shows; the counter under a field
// counts what it shows; and Save sends each free text as the field shows it, never a text it refused.
// Characters of more than one unit (emoji, emoji sequences, letters with combining marks, Arabic) are
// typed and pasted across the limit too: a field keeps them whole or not at all, undo after a cut paste
// brings back the text before it, and what Save sends holds whole characters only.
#include "test_main.h"
#include "core/detach.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "screen_walk.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

namespace {

// Where the forms write.
const QStringList typedWritePaths = {"api/create", "api/edit", "api/addNote",    "api/editNote", "api/sendMessageFromApp",
                                     "api/update", "api/note", "api/upload-file"};

// The layout under `layout` that holds `item` itself.
QLayout* layoutWith(QLayout* layout, QWidget* item)
{
    if (!layout || layout->indexOf(item) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layoutWith(layout->itemAt(i)->layout(), item))
            return inner;
    return nullptr;
}

// The counter placed right after a field ("12/255"), if it has one.
QLabel* counterOf(QWidget* field)
{
    QLayout* layout = field->parentWidget() ? layoutWith(field->parentWidget()->layout(), field) : nullptr;
    if (!layout)
        return nullptr;
    for (int i = layout->indexOf(field) + 1; i < layout->count(); ++i) {
        QLayoutItem* next = layout->itemAt(i);
        if (next->spacerItem())
            continue;
        auto* label = qobject_cast<QLabel*>(next->widget());
        static const QRegularExpression count(QStringLiteral("^\\d+\\s*/\\s*\\d+$"));
        return label && count.match(label->text().trimmed()).hasMatch() ? label : nullptr;
    }
    return nullptr;
}

// A text of `size` characters that starts with `marker`.
QString markedText(const QString& marker, qsizetype size, QChar filler)
{
    return marker + QString(std::max<qsizetype>(0, size - marker.size()), filler);
}

// Characters of more than one UTF-16 unit, each one character on screen.
const QStringList wideCharacters = {
    QStringLiteral("\U0001F600"),                                 // an emoji: a surrogate pair
    QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), // emoji joined into one
    QStringLiteral("\U0001F44D\U0001F3FD"),                       // an emoji with a skin tone
    QStringLiteral("\U0001F1E9\U0001F1EA"),                       // a flag
    QStringLiteral("e\u0301\u0323"),                              // a letter with two combining marks
    QStringLiteral("\u0628\u0650\u0651"),                         // an Arabic letter with its marks
};

// Whether `text` is `head` followed by whole copies of `character` only.
bool isWholeRun(const QString& text, const QString& head, const QString& character)
{
    const qsizetype tail = text.size() - head.size();
    return text.startsWith(head) && tail % character.size() == 0 && text.mid(head.size()) == character.repeated(tail / character.size());
}

// Copies of `character` enough to run past a 255-unit limit from the start.
QString pastedRun(const QString& character)
{
    return character.repeated(300 / character.size() + 1);
}

void pasteOver(QWidget* field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keySequence(field, QKeySequence::Paste);
}

// Every text in a body: the strings of a JSON body, the values of a form body.
void textsOf(const boost::json::value& value, QStringList& texts)
{
    if (value.is_string())
        texts << json::textOf(value);
    else if (const auto* array = value.if_array())
        for (const auto& item : *array)
            textsOf(item, texts);
    else if (const auto* object = value.if_object())
        for (const auto& [key, item] : *object)
            textsOf(item, texts);
}

QStringList textsSent(const devserver::Request& request)
{
    QStringList texts;
    if (const auto body = request.json())
        textsOf(*body, texts);
    else
        for (const auto& [key, value] : request.form().queryItems(QUrl::FullyDecoded))
            texts << value;
    return texts;
}

// One field as the walk left it.
struct TypedField {
    QString name;
    QStringList markers; // every text typed into it started with one of these
    QString shown;
    bool free = false; // its text was left as typed (no check on its form)
};

} // namespace

class TestTypingWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    int fieldsSent_ = 0;
    int counters_ = 0;

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase()
    {
        qInfo("free texts found in what was sent: %d; counters read: %d", fieldsSent_, counters_);
        // The walk reaches the fields: a form that stops sending its texts shows here.
        QVERIFY(fieldsSent_ >= 40);
        QVERIFY(counters_ >= 3);
        world_.reset();
    }

    void typedIsShownIsSent_data() { screenwalk::addFormRows(); }
    void typedIsShownIsSent()
    {
        QFETCH(QString, name);
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        screenwalk::ShownForm shown = screenwalk::showForm(*world_, name, QSize(1280, 900));
        QVERIFY(shown.opened);
        if (!shown.form)
            QSKIP("not a form");
        QVERIFY2(shown.ready, qPrintable(shown.pending));
        const auto releaseWrites = qScopeGuard([this] {
            for (const QString& path : typedWritePaths)
                world_->server().release(path);
        });
        auto& root = shown.root;
        QPointer<QWidget> form = shown.form;
        screenwalk::fillForm(form);
        testsupport::settle(50);
        screenwalk::fillForm(form); // what the first choices showed

        QList<QPointer<QWidget>> fields;
        for (QWidget* widget : form->findChildren<QWidget*>())
            if (screenwalk::isTypedField(widget, form))
                fields << widget;

        QStringList findings;
        QList<TypedField> typed;
        for (int at = 0; at < fields.size(); ++at) {
            QWidget* field = fields.at(at);
            if (!field || !screenwalk::isTypedField(field, form))
                continue;
            TypedField entry;
            entry.name = screenwalk::fieldName(field).simplified();
            const QString code = QStringLiteral("Typed") + QChar(u'a' + at / 26) + QChar(u'a' + at % 26);
            entry.markers = {code + QStringLiteral("k"), code + QStringLiteral("p")};
            entry.free = screenwalk::validValueFor(entry.name) == QLatin1String("Walk");

            // What the field tells its listeners, heard last, after the form's own listeners.
            QStringList heard;
            QList<QMetaObject::Connection> listening;
            if (auto* line = qobject_cast<QLineEdit*>(field)) {
                for (auto signal : {&QLineEdit::textChanged, &QLineEdit::textEdited})
                    listening << connect(line, signal, this, [line, &heard, &entry](const QString& text) {
                        if (text != line->text() && heard.isEmpty())
                            heard << QStringLiteral("%1: told of %2 characters while it shows %3")
                                         .arg(entry.name)
                                         .arg(text.size())
                                         .arg(line->text().size());
                    });
            }
            QLabel* counter = counterOf(field);
            const auto checkCounter = [&](const char* after) {
                if (!counter)
                    return;
                ++counters_;
                const QString counts = counter->text().section(QLatin1Char('/'), 0, 0).trimmed();
                if (counts.toInt() != screenwalk::shownText(field).size())
                    findings << QStringLiteral("%1: the counter reads \"%2\" while %3 characters show, after %4")
                                    .arg(entry.name, counter->text())
                                    .arg(screenwalk::shownText(field).size())
                                    .arg(QLatin1String(after));
            };

            const auto setShown = [field](const QString& text) {
                if (auto* line = qobject_cast<QLineEdit*>(field)) {
                    line->setText(text);
                    line->end(false);
                } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
                    plain->setPlainText(text);
                    plain->moveCursor(QTextCursor::End);
                } else {
                    auto* rich = static_cast<QTextEdit*>(field);
                    rich->setPlainText(text);
                    rich->moveCursor(QTextCursor::End);
                }
            };

            // Typed past the limit: set to 245 characters, then 15 more typed at the end.
            field->setFocus(Qt::OtherFocusReason);
            setShown(markedText(entry.markers.at(0), 245, u'k'));
            QTest::keyClicks(field, QString(15, u'k'));
            checkCounter("typing");

            // A longer text pasted over the whole text.
            pasteOver(field, markedText(entry.markers.at(1), 300, u'p'));
            if (!screenwalk::shownText(field).startsWith(entry.markers.at(1)))
                findings << QStringLiteral("%1: the paste did not reach it (it shows \"%2\")")
                                .arg(entry.name, screenwalk::shownText(field).left(20));
            checkCounter("a paste");

            // Wide characters across the limit: typed (one key each, as an emoji picker types them) into a
            // text 5 units short of it, and pasted over the whole text; then undo.
            for (const QString& character : wideCharacters) {
                const QString start = markedText(entry.markers.at(0), 250, u'k');
                setShown(start);
                for (int i = 0; i < 4; ++i)
                    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, character, Qt::NoModifier);
                const QString typedText = screenwalk::shownText(field);
                if (!isWholeRun(typedText, start, character))
                    findings << QStringLiteral("%1: %2 typed across the limit left \"…%3\" (%4)")
                                    .arg(entry.name, character, typedText.right(6), typedText.right(6).toUtf8().toHex(' '));
                pasteOver(field, entry.markers.at(1) + pastedRun(character));
                const QString pasted = screenwalk::shownText(field);
                if (pasted != typedText && !isWholeRun(pasted, entry.markers.at(1), character))
                    findings << QStringLiteral("%1: %2 pasted across the limit left \"…%3\" (%4)")
                                    .arg(entry.name, character, pasted.right(6), pasted.right(6).toUtf8().toHex(' '));
                checkCounter("a paste of wide characters");
                // (Qt keeps no undo steps for a hidden text.)
                auto* line = qobject_cast<QLineEdit*>(field);
                if (line && line->echoMode() != QLineEdit::Normal)
                    continue;
                QTest::keySequence(field, QKeySequence::Undo);
                if (pasted != typedText && screenwalk::shownText(field) != typedText)
                    findings << QStringLiteral(
                                    "%1: undo after a paste of %2 does not bring back the text from before it (it shows \"…%3\")")
                                    .arg(entry.name, character, screenwalk::shownText(field).right(6));
            }
            // Left to be sent: wide characters pasted past the limit, a kind for each field.
            pasteOver(field, entry.markers.at(1) + pastedRun(wideCharacters.at(at % wideCharacters.size())));

            for (const auto& connection : listening)
                disconnect(connection);
            findings << heard;
            heard.clear();
            // A text with a check of its own takes a value the check passes, as set by the form.
            if (!entry.free) {
                if (auto* line = qobject_cast<QLineEdit*>(field))
                    line->setText(screenwalk::validValueFor(entry.name));
            }
            entry.shown = screenwalk::shownText(field);
            typed << entry;
        }

        // Save: each free text goes as it shows.
        for (const QString& path : typedWritePaths)
            world_->server().hold(path);
        const qsizetype before = world_->server().requests().size();
        const auto written = [&] {
            const auto& requests = world_->server().requests();
            for (qsizetype i = before; i < requests.size(); ++i)
                if (typedWritePaths.contains(requests.at(i).path))
                    return true;
            return false;
        };
        if (auto* writing = qobject_cast<FormScreen*>(form.data()))
            detach(writing->submit());
        else
            detach(static_cast<FilterEditorBase*>(form.data())->save());
        const bool sent = QTest::qWaitFor(written, 10000);
        QStringList texts;
        const auto& requests = world_->server().requests();
        for (qsizetype i = before; i < requests.size(); ++i)
            texts << textsSent(requests.at(i));
        for (const TypedField& entry : typed) {
            bool found = false;
            for (const QString& text : texts)
                for (const QString& marker : entry.markers)
                    if (text.startsWith(marker)) {
                        found = true;
                        if (text != entry.shown)
                            findings << QStringLiteral("%1: sent %2 characters (\"%3…\") while it shows %4 (\"%5…\")")
                                            .arg(entry.name)
                                            .arg(text.size())
                                            .arg(text.left(12))
                                            .arg(entry.shown.size())
                                            .arg(entry.shown.left(12));
                    }
            fieldsSent_ += found ? 1 : 0;
        }
        if (!sent) {
            QStringList errors;
            if (form)
                for (auto* field : form->findChildren<CustomTextFormField*>())
                    if (!field->errorText().isEmpty())
                        errors << field->controller()->accessibleName() + QStringLiteral(": ") + field->errorText();
            findings << QStringLiteral("Save sent nothing; ") + errors.join(QStringLiteral(", "));
        }
        for (const QString& finding : findings)
            qWarning("%s", qPrintable(finding));
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 findings, above").arg(findings.size())));

        if (form)
            root->navigator()->removeRouteOf(form);
        for (const QString& path : typedWritePaths)
            world_->server().release(path);
        screenwalk::settleReads(*world_);
        root.reset();
        testsupport::settle(50);
    }
};

QUENRIDGE_TEST_MAIN(TestTypingWalk)
#include "tst_typing_walk.moc"
