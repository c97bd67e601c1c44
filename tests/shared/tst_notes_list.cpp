// The notes list of the details screens: a thousand notes lay out only the ones in view, heights are kept
// per note and width, clicks on pictures and links follow the note view's rules.

#include "test_main.h"

#include "shared/notes/notes_list.h"
#include "screenshot.h"
#include "ui/root.h"

#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QVBoxLayout>

namespace {

boost::json::array manyNotes(int count)
{
    boost::json::array rows;
    for (int id = count; id >= 1; --id)
        rows.push_back(boost::json::object{
            {"id", id},
            {"notes", "<p>Visit <b>" + std::to_string(id) + "</b>: replaced the filter.</p><ul><li>Parts ordered</li></ul>"},
            {"created_at", "2026-03-07T10:15:00Z"}});
    return rows;
}

QString dateOf(const boost::json::object& note)
{
    return json::textAt(note, "created_at").section(u'T', 0, 0);
}

// The rows of the view that reach into its viewport.
QList<int> rowsInView(const QListView& view)
{
    QList<int> rows;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        if (view.visualRect(view.model()->index(row, 0)).intersects(view.viewport()->rect()))
            rows << row;
    return rows;
}

} // namespace

class TestNotesList : public QObject {
    Q_OBJECT

private slots:
    // A thousand notes: the first frame lays out and draws the notes in view, and only those; each is laid
    // out once, at its real height; scrolling to the end lays out the notes there and no others.
    void onlyNotesInViewAreLaidOut()
    {
        notes::NotesView view("notes", dateOf);
        view.noteDelegate()->setTenantBase(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        view.setNotes(manyNotes(1000));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        testsupport::settle(50);
        const auto* delegate = view.noteDelegate();
        const QList<int> shown = rowsInView(view);
        QVERIFY(!shown.isEmpty() && shown.size() < 20);
        QCOMPARE(delegate->layouts(), shown.size());
        QVERIFY(delegate->paints() > 0 && delegate->paints() < 4 * shown.size());
        const int width = view.viewport()->width();
        for (int row : shown) {
            const QModelIndex index = view.model()->index(row, 0);
            QVERIFY(delegate->isMeasured(index, width));
            // The row is as tall as its laid-out card, not a guess.
            QRect text;
            QStyleOptionViewItem option;
            option.rect = view.visualRect(index);
            option.font = view.font();
            QTextDocument* laid = view.noteDelegate()->document(option, index, &text);
            QVERIFY(int(std::ceil(laid->size().height())) <= option.rect.height());
        }
        QVERIFY(!delegate->isMeasured(view.model()->index(999, 0), width));
        QCOMPARE(view.model()->index(0, 0).data(notes::NotesModel::DateRole).toString(), QStringLiteral("2026-03-07"));
        QCOMPARE(view.model()->index(0, 0).data(notes::NotesModel::PlainTextRole).toString(),
                 QStringLiteral("Visit 1000: replaced the filter.Parts ordered"));

        const int before = delegate->layouts();
        view.scrollToBottom();
        testsupport::settle(50);
        const QList<int> atEnd = rowsInView(view);
        QVERIFY(atEnd.contains(999));
        QVERIFY(delegate->isMeasured(view.model()->index(999, 0), width));
        QVERIFY(delegate->layouts() - before <= atEnd.size() + 2);
        QVERIFY(delegate->layouts() < 50);
    }

    // Heights are kept per note and width: laying the rows out again lays no note out; a new width lays out
    // the notes in view anew, and the former width comes back without laying any out.
    void heightsKeptPerWidth()
    {
        notes::NotesView view("notes", dateOf);
        view.setNotes(manyNotes(300));
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        testsupport::settle(50);
        const int first = view.noteDelegate()->layouts();
        view.doItemsLayout();
        testsupport::settle(20);
        QCOMPARE(view.noteDelegate()->layouts(), first);
        view.resize(300, 400);
        testsupport::settle(50);
        const int narrow = view.noteDelegate()->layouts();
        QVERIFY(narrow > first);
        QVERIFY(narrow - first <= rowsInView(view).size() + 2);
        view.resize(600, 400);
        testsupport::settle(50);
        QCOMPARE(view.noteDelegate()->layouts(), narrow);
    }

    // Fitting under other parts of a page: as tall as a few notes, at most the height given.
    void fittingHeight()
    {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* fewView = new notes::NotesView("notes", dateOf);
        fewView->setFittingHeight(500);
        fewView->setNotes(manyNotes(2));
        auto* longView = new notes::NotesView("notes", dateOf);
        longView->setFittingHeight(500);
        longView->setNotes(manyNotes(200));
        column->addWidget(fewView);
        column->addWidget(longView);
        column->addStretch(1);
        page.resize(600, 1200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        testsupport::settle(50);
        QVERIFY(fewView->height() > 40 && fewView->height() < 300);
        QCOMPARE(fewView->verticalScrollBar()->maximum(), 0);
        QCOMPARE(longView->height(), 500);
        QVERIFY(longView->noteDelegate()->layouts() < 20);
    }

    // Under a tall page in a scroll area: while the page shows none of the list, no note is laid out;
    // scrolled into sight, the notes drawn are laid out before they are drawn, at their real heights.
    void laidOutWhenScrolledIntoSight()
    {
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* tall = new QWidget;
        tall->setMinimumHeight(1500);
        column->addWidget(tall);
        auto* view = new notes::NotesView("notes", dateOf);
        view->setFittingHeight(400);
        view->setNotes(manyNotes(200));
        column->addWidget(view);
        page.setWidget(body);
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        testsupport::settle(50);
        QCOMPARE(view->noteDelegate()->layouts(), 0);
        QCOMPARE(view->height(), 400);

        // A note drawn before it was laid out asks for the rows to be laid out again: none is.
        QSignalSpy drawnUnmeasured(view->noteDelegate(), &notes::NoteDelegate::heightsChanged);
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
        testsupport::settle(50);
        QVERIFY(view->noteDelegate()->paints() > 0);
        QCOMPARE(drawnUnmeasured.size(), 0);
        const QList<int> shown = rowsInView(*view);
        QVERIFY(!shown.isEmpty());
        QVERIFY(view->noteDelegate()->layouts() <= shown.size() + 2);
        for (int row : shown) {
            const QModelIndex index = view->model()->index(row, 0);
            QVERIFY(view->noteDelegate()->isMeasured(index, view->viewport()->width()));
            QRect text;
            QStyleOptionViewItem option;
            option.rect = view->visualRect(index);
            option.font = view->font();
            QVERIFY(int(std::ceil(view->noteDelegate()->document(option, index, &text)->size().height())) <= option.rect.height());
        }
        QVERIFY(testsupport::hasContent(testsupport::capture(&page, QStringLiteral("notes_scrolled_into_sight"))));
    }

    // In a right-to-left window the date sits at the card's left and the text at its right; each note's
    // text reads from its own leading edge: an English note from the left of its room, an Arabic one
    // from the right.
    void textFollowsItsDirection()
    {
        const auto root = testsupport::makeRoot(QSize(600, 300), QStringLiteral("ar"));
        auto* list = new notes::NotesView("notes", dateOf);
        notes::NotesView& view = *list;
        view.setNotes(boost::json::array{
            boost::json::object{{"notes", "<p>Replaced the filter.</p>"}, {"created_at", "2026-03-07T10:15:00Z"}},
            boost::json::object{
                {"notes", "<p>\u062A\u0645 \u0627\u0633\u062A\u0628\u062F\u0627\u0644 \u0627\u0644\u0645\u0631\u0634\u062D.</p>"},
                {"created_at", "2026-03-07T10:15:00Z"}}});
        root->setHome(list);
        testsupport::settle(50);
        QCOMPARE(view.layoutDirection(), Qt::RightToLeft);
        const auto lineOf = [&view](int row, QRect* textRect) {
            QStyleOptionViewItem option;
            option.rect = view.visualRect(view.model()->index(row, 0));
            option.font = view.font();
            option.direction = Qt::RightToLeft;
            QTextDocument* laid = view.noteDelegate()->document(option, view.model()->index(row, 0), textRect);
            return laid->begin().layout()->lineAt(0).naturalTextRect().translated(textRect->topLeft());
        };
        QRect room;
        const QRectF english = lineOf(0, &room);
        QVERIFY2(english.left() - room.left() < 8, qPrintable(QStringLiteral("%1 in %2").arg(english.left()).arg(room.left())));
        QVERIFY(room.left() > 50); // the date keeps the card's left
        const QRectF arabic = lineOf(1, &room);
        QVERIFY2(room.right() - arabic.right() < 8, qPrintable(QStringLiteral("%1 in %2").arg(arabic.right()).arg(room.right())));
        QVERIFY(testsupport::hasContent(testsupport::capture(root.get(), QStringLiteral("notes_rtl"))));
    }

    // A click on a picture reports its address against the tenant's; a link opens only an http or https
    // address; a note without text shows the absent text.
    void clicks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("picture"); // the address reported, empty: none
        QTest::addColumn<QString>("link");    // the address opened, empty: none
        const auto row = [](const char* name, const char* html, const char* picture, const char* link) {
            QTest::newRow(name) << QString::fromUtf8(html) << QString::fromUtf8(picture) << QString::fromUtf8(link);
        };
        row("picture", "<img src=\"storage/big.png\" width=\"60\" height=\"60\">", "http://127.0.0.1:1/storage/big.png", "");
        row("https", "<a href=\"https://example.com/a\">link link link link</a>", "", "https://example.com/a");
        row("javascript", "<a href=\"javascript:alert(1)\">link link link link</a>", "", "");
        row("file", "<a href=\"file:///etc/passwd\">link link link link</a>", "", "");
    }
    void clicks()
    {
        QFETCH(QString, html);
        QFETCH(QString, picture);
        QFETCH(QString, link);
        notes::NotesView view("notes", dateOf);
        view.noteDelegate()->setTenantBase(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        view.setNotes(boost::json::array{boost::json::object{{"notes", html.toStdString()}}, boost::json::object{{"id", 2}}});
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        testsupport::settle(50);
        QCOMPARE(view.model()->index(1, 0).data(notes::NotesModel::PlainTextRole).toString(), QStringLiteral("N/A"));
        QSignalSpy pictures(&view, &notes::NotesView::pictureClicked);
        QSignalSpy links(&view, &notes::NotesView::linkOpened);
        const QRect first = view.visualRect(view.model()->index(0, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(30, 22));
        QCOMPARE(pictures.size(), picture.isEmpty() ? 0 : 1);
        if (!picture.isEmpty())
            QCOMPARE(pictures[0][0].toUrl(), QUrl(picture));
        QCOMPARE(links.size(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty())
            QCOMPARE(links[0][0].toUrl(), QUrl(link));
    }
};

QUENRIDGE_TEST_MAIN(TestNotesList)
#include "tst_notes_list.moc"
