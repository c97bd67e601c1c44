// What a screen reader on the accessibility bus is told of a scroll area whose parts change between two of
// its questions. A reader (and every tool that walks the tree) asks how many children an object has, then
// asks for each by its index, while the program goes on: a scroll bar may hide in between (the page was
// rebuilt shorter, the language switched, the window grew). An index past the end is then no child; it
// used to be read past the end of the area's list, and the program ended in a segmentation fault.
#include "ui/accessibility.h"

#include "test_main.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// A scroll area of the program's own kind (as a grid of cards is).
class OwnArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    using QAbstractScrollArea::QAbstractScrollArea;
};

} // namespace

class TestScrollAreaReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::a11y::Filler::install(); }

    void staleIndexIsNoChild_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("scroll area") << QStringLiteral("QScrollArea");
        QTest::newRow("bare scroll area") << QStringLiteral("QAbstractScrollArea");
        QTest::newRow("an area of the program's own") << QStringLiteral("OwnArea");
    }

    void staleIndexIsNoChild()
    {
        QFETCH(QString, kind);
        QWidget window;
        window.resize(300, 300);
        std::unique_ptr<QAbstractScrollArea> made;
        if (kind == QLatin1String("QScrollArea")) {
            auto* area = new QScrollArea;
            auto* page = new QLabel(QStringLiteral("A page longer than its window"));
            page->setMinimumSize(800, 800);
            area->setWidget(page);
            made.reset(area);
        } else if (kind == QLatin1String("QAbstractScrollArea")) {
            made = std::make_unique<QAbstractScrollArea>();
        } else {
            made = std::make_unique<OwnArea>();
        }
        QAbstractScrollArea* area = made.get();
        area->setParent(&window);
        area->resize(200, 200);
        area->setCornerWidget(new QLabel(QStringLiteral("corner")));
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(area);
        QVERIFY(reader && reader->isValid());
        QCOMPARE(reader->role(), QAccessible::Client);
        // The viewport, both scroll bars and the corner, in Qt's order; each found again by its index.
        const int counted = reader->childCount();
        QCOMPARE(counted, 4);
        QCOMPARE(reader->child(0)->object(), area->viewport());
        QCOMPARE(reader->child(2)->object(), area->verticalScrollBar()->parentWidget());
        QCOMPARE(reader->child(3)->object(), area->cornerWidget());
        for (int i = 0; i < counted; ++i)
            QCOMPARE(reader->indexOfChild(reader->child(i)), i);
        const QPoint inViewport = area->viewport()->mapToGlobal(QPoint(5, 5));
        QCOMPARE(reader->childAt(inViewport.x(), inViewport.y())->object(), area->viewport());

        // The bars and the corner hide between the count and the questions by index.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->cornerWidget()->hide();
        QCOMPARE(QAccessible::queryAccessibleInterface(area), reader);
        QCOMPARE(reader->childCount(), 1);
        QCOMPARE(reader->child(0)->object(), area->viewport());
        for (int i = 1; i < counted + 64; ++i)
            QVERIFY2(!reader->child(i), qPrintable(QStringLiteral("child %1").arg(i)));
        QVERIFY(!reader->child(-1));
    }

    // Lists and text boxes (scroll areas too) keep the interfaces Qt gives them.
    void listsAndTextsKeepTheirOwn()
    {
        QWidget window;
        auto* list = new QListView(&window);
        QStringListModel model({QStringLiteral("one"), QStringLiteral("two")});
        list->setModel(&model);
        auto* text = new QTextEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::List);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->childCount(), 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(text)->role(), QAccessible::EditableText);
    }
};

QUENRIDGE_TEST_MAIN(TestScrollAreaReader)
#include "tst_scroll_area_reader.moc"
