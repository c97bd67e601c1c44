#include "test_main.h"
#include "screenshot.h"

#include "shared/components/generic_table.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QAbstractButton>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <random>

using testsupport::settle;

namespace {
using boost::json::array;
using boost::json::object;

const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

array records(int count)
{
    array list;
    for (int i = 0; i < count; ++i)
        list.push_back(object{{"id", i}, {"name", "r" + std::to_string(i)}, {"n", i}, {"c", "x"}});
    return list;
}

// Three text cells: the name, the number and "c".
TableRow threeCells(const object& record)
{
    return {record.at("name"), record.at("n"), record.at("c")};
}

// A model holding `count` records, with a table over it.
struct Fixture {
    explicit Fixture(int count, QStringList headers = abc, GenericTableWidget::CellsOf cells = threeCells, bool allow = false)
        : table(std::move(headers), std::move(cells), 50, 45, allow)
    {
        model.setRows(records(count));
        table.setModel(&model);
    }
    RecordListModel model;
    GenericTableWidget table;
};

// The records in the order of their "n".
class ByNumber : public QSortFilterProxyModel {
protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        return RecordListModel::recordOf(left)->at("n").as_int64() < RecordListModel::recordOf(right)->at("n").as_int64();
    }
};

// Texts of every kind a cell meets: plain, with line breaks of each sort, right to left, mixed, empty,
// and too long for a column, with and without a break.
const QStringList cellTexts{
    QStringLiteral("Anna Price"),
    QStringLiteral("1. Anna Price\n2. Bob Lee"),
    QString(),
    QStringLiteral("N/A"),
    QStringLiteral("محمد أحمد"),
    QStringLiteral("تذكرة رقم ٥\nسطر ثانٍ"),
    QStringLiteral("\nafter a break"),
    QStringLiteral("Windows\r\nbreak"),
    QStringLiteral("Line") + QChar(QChar::LineSeparator) + QStringLiteral("separator"),
    QStringLiteral("Mixed عربي text"),
    QStringLiteral("A subject much too long for its column, which goes on well past the end of the cell it is in"),
    QStringLiteral("A first line that is itself much too long for the column it is shown in\nand a second"),
    QStringLiteral("نص عربي طويل جدا لا يتسع له عمود الجدول مهما كان عرض النافذة التي تعرضه"),
};

// What a cell shows of a text on one line of this width: up to the first line break and then "…",
// cut with "…" where it does not fit.
QString oneLineOf(const QString& text, const QFontMetrics& metrics, int width)
{
    qsizetype end = 0;
    while (end < text.size() && !QStringView(u"\n\r\u2028\u2029").contains(text[end]))
        ++end;
    const QString line = end < text.size() ? text.left(end) + QChar(0x2026) : text;
    return metrics.elidedText(line, Qt::ElideRight, width);
}

// A text as the test log can show it: quoted, its breaks written out.
QString quoted(const QString& text)
{
    QString out;
    QDebug(&out) << text;
    return out.trimmed();
}

// The picture of the window as it shows it (what its last repaints left, not a fresh drawing).
QImage shownPicture(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

// A cell's rectangle in its table's window, clipped to the rows' area; empty when out of view.
QRect cellInWindow(const GenericTableWidget& table, int row, int column)
{
    QTableView* view = table.view();
    const QRect cell = view->visualRect(view->model()->index(row, column)) & view->viewport()->rect();
    return cell.isEmpty() ? QRect() : QRect(view->viewport()->mapTo(&table, cell.topLeft()), cell.size());
}

// Cells written into a record as codes, "t" and a text for a text cell, "w" and a text for a label
// element with that text, "W" and a text for a label element with no text of its own.
TableRow codedCells(const object& record)
{
    TableRow cells;
    for (const auto& value : record.at("cells").as_array()) {
        const QString code = QString::fromUtf8(value.as_string().c_str());
        const QString text = code.mid(1);
        if (code.startsWith(u't'))
            cells.emplace_back(text);
        else
            cells.emplace_back([text] { return new QLabel(QStringLiteral("[") + text + QStringLiteral("]")); },
                               code.startsWith(u'w') ? text : QString());
    }
    return cells;
}

const QStringList codedHeaders{QStringLiteral("Days"), QStringLiteral("Subject"), QStringLiteral("Owners"), QStringLiteral("By"),
                               QStringLiteral("Actions")};

QString randomSpec(std::mt19937& random)
{
    static const QStringList labels{QStringLiteral("AP"), QStringLiteral("AP, BL"), QStringLiteral("+3")};
    switch (random() % 4) {
    case 0:
        return QStringLiteral("w") + labels[random() % labels.size()];
    case 1:
        return random() % 2 ? QStringLiteral("W") + labels[random() % labels.size()] : QStringLiteral("tN/A");
    default:
        return QStringLiteral("t") + cellTexts[random() % cellTexts.size()];
    }
}

object randomRecord(std::mt19937& random, int id)
{
    array cells;
    for (qsizetype column = 0; column < codedHeaders.size(); ++column)
        cells.push_back(boost::json::string(randomSpec(random).toStdString()));
    return object{{"id", id}, {"cells", std::move(cells)}};
}

// A table over the records as a list screen shows it: over the search of a record list, in a window
// of its own.
struct SpecTable {
    SpecTable(const array& rows, bool allow, Qt::LayoutDirection direction)
        : table(codedHeaders, codedCells, 50, 45, allow)
    {
        model.setRows(rows);
        search.setSourceModel(&model);
        table.setModel(&search);
        table.setLayoutDirection(direction);
        table.resize(1100, 430); // some rows in view, the others below
        table.show();
    }
    RecordListModel model;
    RecordSearchProxy search;
    GenericTableWidget table;
};

void click(GenericTableWidget& table, int row, int column = 0)
{
    QTableView* view = table.view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, column)).center());
}
} // namespace

class TestTable : public QObject {
    Q_OBJECT
private slots:
    void actionsColumn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("actions");
        QTest::newRow("plain") << "Actions" << true;
        QTest::newRow("blanks and case") << "  aCtIoNs " << true;
        QTest::newRow("without the s") << "Action" << false;
        QTest::newRow("other") << "Owners" << false;
    }
    void actionsColumn()
    {
        QFETCH(QString, title);
        QFETCH(bool, actions);
        QCOMPARE(GenericTableWidget::isActionsColumn(title), actions);
        Fixture fixture(1, {QStringLiteral("Ticket"), title}, [](const object&) {
            return TableRow{QStringLiteral("T-1"), QStringLiteral("edit")};
        });
        QAbstractItemModel* model = fixture.table.view()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString().isEmpty(), actions);
        const int alignment = model->index(0, 1).data(Qt::TextAlignmentRole).toInt();
        QCOMPARE(bool(alignment & Qt::AlignRight), actions);
        QCOMPARE(bool(model->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter), true);
    }

    void shapeAndEmptyRows()
    {
        Fixture none(0, {QStringLiteral("Name"), QStringLiteral("Email")});
        GenericTableWidget& empty = none.table;
        empty.resize(1100, 400);
        empty.show();
        settle();
        QCOMPARE(empty.view()->model()->rowCount(), 0);
        QVERIFY(empty.view()->horizontalHeader()->isVisible());
        QCOMPARE(empty.view()->horizontalHeader()->height(), 50);

        Fixture three(3);
        GenericTableWidget& table = three.table;
        table.resize(1100, 400);
        table.show();
        settle();
        QCOMPARE(table.view()->rowHeight(0), 45);
        QVERIFY(qAbs(table.view()->columnWidth(0) - table.view()->columnWidth(2)) <= 1);
        QCOMPARE(table.view()->model()->index(1, 1).data().toString(), QStringLiteral("1"));
    }

    // A tap anywhere in a row reports that row's record, also through a search over the records.
    void aTapReportsItsRecord()
    {
        Fixture fixture(4);
        RecordSearchProxy search;
        search.setSourceModel(&fixture.model);
        fixture.table.setModel(&search);
        QStringList tapped;
        connect(&fixture.table, &GenericTableWidget::rowActivated, this, [&](const QModelIndex& index) {
            QCOMPARE(index.model(), &search);
            tapped << QString::fromStdString(std::string(RecordListModel::recordOf(index)->at("name").as_string()));
        });
        GenericTableWidget& table = fixture.table;
        table.resize(1100, 400);
        table.show();
        settle();
        click(table, 1, 2);
        click(table, 3);
        click(table, 0, 1);
        search.setSearch(QStringLiteral("name"), QStringLiteral("r2"));
        QCOMPARE(table.view()->model()->rowCount(), 1);
        click(table, 0);
        click(table, 1); // below the last row
        QCOMPARE(tapped, (QStringList{"r1", "r3", "r0", "r2"}));
    }

    // The rows follow the model row by row: a change, an insert, a move and a removal, without a reset.
    void rowsFollowTheModel()
    {
        Fixture fixture(3);
        QAbstractItemModel* shown = fixture.table.view()->model();
        QSignalSpy resets(shown, &QAbstractItemModel::modelReset);
        QCOMPARE(shown->index(1, 0).data().toString(), QStringLiteral("r1"));
        array next = records(3);
        next[1].as_object()["name"] = "changed";
        next.erase(next.begin());                                                 // r0 removed
        next.push_back(object{{"id", 7}, {"name", "new"}, {"n", 7}, {"c", "y"}}); // inserted at the end
        std::swap(next[0], next[1]);                                              // r2 before "changed"
        fixture.model.setRows(next);
        QCOMPARE(shown->rowCount(), 3);
        QStringList names;
        for (int row = 0; row < shown->rowCount(); ++row)
            names << shown->index(row, 0).data().toString() + '/' + shown->index(row, 2).data().toString();
        QCOMPARE(names, (QStringList{"r2/x", "changed/x", "new/y"}));
        QCOMPARE(resets.size(), 0);
        fixture.model.clear();
        QCOMPARE(shown->rowCount(), 0);
    }

    // A sorting proxy that reorders the rows after a change: the selected and current rows follow their
    // records, with no reset.
    void aNewOrderKeepsTheSelection()
    {
        Fixture fixture(4);
        ByNumber sorted;
        sorted.setSourceModel(&fixture.model);
        sorted.setDynamicSortFilter(true);
        sorted.sort(0, Qt::DescendingOrder); // r3, r2, r1, r0
        fixture.table.setModel(&sorted);
        QTableView* view = fixture.table.view();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->selectRow(1); // r2
        QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
        array next = records(4);
        next[2].as_object()["n"] = 9; // r2 becomes the first row
        next[2].as_object()["name"] = "r2 changed";
        fixture.model.setRows(next);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("r2 changed"));
        QCOMPARE(view->currentIndex().row(), selected.first().row());
        QCOMPARE(resets.size(), 0);
    }

    // Row actions are painted in the actions column: a tap there runs the action, never opens the row;
    // the current row's action is a named button for the keyboard.
    void rowActions()
    {
        Fixture fixture(3, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Actions")});
        GenericTableWidget& table = fixture.table;
        table.setRowActions(
            {.geometry = {30, 0, 8, 72}, .actionsOf = [](const object& record) {
                 return QList<RowActionsDelegate::Action>{{QStringLiteral("Edit"), record.at("n").as_int64() != 1, std::nullopt, {}}};
             }});
        QStringList opened, ran;
        connect(&table, &GenericTableWidget::rowActivated, this, [&](const QModelIndex& index) { opened << QString::number(index.row()); });
        connect(&table, &GenericTableWidget::actionTriggered, this,
                [&](const QModelIndex& index, int action) { ran << QStringLiteral("%1:%2").arg(index.row()).arg(action); });
        table.resize(900, 300);
        table.show();
        settle();
        QTableView* view = table.view();
        const auto clickAction = [view](int row) {
            const QRect cell = view->visualRect(view->model()->index(row, 2));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 8 - 36, cell.center().y()));
        };
        clickAction(0);
        clickAction(1);     // disabled
        click(table, 2, 2); // beside the button, in the actions column
        click(table, 2, 0);
        QCOMPARE(ran, QStringList{"0:0"});
        QCOMPARE(opened, QStringList{"2"});
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        QAbstractButton* edit = nullptr;
        QTRY_VERIFY((edit = table.findChild<QAbstractButton*>("rowAction0")) && edit->isVisible());
        QCOMPARE(edit->accessibleName(), QStringLiteral("Edit"));
        edit->click();
        QCOMPARE(ran, (QStringList{"0:0", "0:0"}));
    }

    // Every other row is grey; below the last row the table is white, also where a row went.
    void zebraRows()
    {
        Fixture two(2);
        GenericTableWidget& table = two.table;
        table.resize(1100, 300);
        table.show();
        settle();
        const QImage image = table.view()->viewport()->grab().toImage();
        const QRect first = table.view()->visualRect(table.view()->model()->index(0, 0));
        const QRect second = table.view()->visualRect(table.view()->model()->index(1, 0));
        QColor grey = ColorManager::gray;
        grey.setAlphaF(0.2f);
        QColor expected = ColorManager::white;
        expected.setRed(expected.red() + int((grey.red() - expected.red()) * grey.alphaF()));
        QCOMPARE(QColor(image.pixel(first.left() + 2, first.top() + 2)), ColorManager::white);
        QVERIFY(qAbs(QColor(image.pixel(second.left() + 2, second.top() + 2)).red() - expected.red()) <= 2);

        two.model.setRows(records(1));
        settle();
        QWidget* rows = table.view()->viewport();
        const QImage shown = table.screen()->grabWindow(table.winId()).toImage(); // as the window shows it
        QCOMPARE(QColor(shown.pixel(rows->mapTo(&table, second.center() + QPoint(0, 8)))), ColorManager::white);
        QCOMPARE(QColor(shown.pixel(rows->mapTo(&table, QPoint(second.center().x(), rows->height() - 4)))), ColorManager::white);
    }

    void widgetCells_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::newRow("placed as they are") << true;
        QTest::newRow("shown as text") << false;
    }
    void widgetCells()
    {
        QFETCH(bool, allow);
        int built = 0;
        Fixture forty(
            40, {QStringLiteral("Ticket"), QStringLiteral("Actions")},
            [&built](const object& record) {
                const QString label = QStringLiteral("Edit ") + QString::fromUtf8(record.at("name").as_string().c_str());
                return TableRow{QStringLiteral("T-%1").arg(record.at("n").as_int64()), TableCell([&built, label] {
                                    ++built;
                                    return new QPushButton(label);
                                })};
            },
            allow);
        GenericTableWidget& table = forty.table;
        table.resize(1100, 300);
        table.show();
        settle();
        QAbstractItemModel* model = table.view()->model();
        if (allow) {
            // Only the rows in view get their element, and a scroll builds the next ones.
            QVERIFY(table.view()->indexWidget(model->index(0, 1)));
            QVERIFY(!table.view()->indexWidget(model->index(39, 1)));
            QVERIFY(built > 0 && built < 40);
            QVERIFY(model->index(0, 1).data().toString().isEmpty());
            table.view()->scrollToBottom();
            settle();
            QVERIFY(table.view()->indexWidget(model->index(39, 1)));
            // A changed record gets a new element.
            array next = records(40);
            next[39].as_object()["name"] = "renamed";
            forty.model.setRows(next);
            settle();
            auto* button = table.view()->indexWidget(model->index(39, 1))->findChild<QPushButton*>();
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("Edit renamed"));
        } else {
            QVERIFY(!table.view()->indexWidget(model->index(0, 1)));
            QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("QPushButton"));
        }
    }

    // A widget cell with a text keeps its element while a change of its record leaves that text, and
    // gets a new one when the text changes. A table hidden, or with no room for rows, builds none.
    void widgetCellFollowsItsText()
    {
        int built = 0;
        const GenericTableWidget::CellsOf cells = [&built](const object& record) {
            const QString badge = QString::fromUtf8(record.at("c").as_string().c_str());
            return TableRow{record.at("name"),
                            TableCell(
                                [&built, badge] {
                                    ++built;
                                    return new QLabel(badge);
                                },
                                badge)};
        };
        Fixture five(5, {QStringLiteral("Name"), QStringLiteral("Badge")}, cells, true);
        GenericTableWidget& table = five.table;
        table.resize(800, 400);
        table.show();
        settle();
        QAbstractItemModel* model = table.view()->model();
        QPointer<QWidget> holder = table.view()->indexWidget(model->index(2, 1));
        QVERIFY(holder);
        QPointer<QLabel> badge = holder->findChild<QLabel*>();
        const int before = built;
        array next = records(5);
        next[2].as_object()["name"] = "renamed";
        five.model.setRows(next);
        settle();
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("renamed"));
        QCOMPARE(table.view()->indexWidget(model->index(2, 1)), holder.data());
        QCOMPARE(holder->findChild<QLabel*>(), badge.data());
        QCOMPARE(built, before);
        next[2].as_object()["c"] = "y";
        five.model.setRows(next);
        QTRY_VERIFY(!badge);
        auto* label = table.view()->indexWidget(model->index(2, 1))->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("y"));

        // No room for rows, or hidden in a shown window: none built, whatever rows come.
        built = 0;
        QWidget window;
        window.resize(800, 600);
        Fixture flat(5, {QStringLiteral("Name"), QStringLiteral("Badge")}, cells, true);
        flat.table.setParent(&window);
        flat.table.setGeometry(0, 0, 800, 40);
        Fixture hidden(5, {QStringLiteral("Name"), QStringLiteral("Badge")}, cells, true);
        hidden.table.setParent(&window);
        hidden.table.setGeometry(0, 40, 800, 560);
        hidden.table.hide();
        window.show();
        settle();
        flat.model.setRows(records(30));
        hidden.model.setRows(records(30));
        settle();
        QVERIFY(flat.table.isVisible());
        QVERIFY(flat.table.view()->viewport()->height() <= 0);
        QCOMPARE(built, 0);
    }

    // A changed record repaints its row: not the card beneath the table nor the rows above it, and the
    // other rows keep their elements.
    void aChangedRowRepaintsThatRowAlone()
    {
        const GenericTableWidget::CellsOf cells = [](const object& record) {
            const QString name = QString::fromUtf8(record.at("name").as_string().c_str());
            return TableRow{record.at("name"), TableCell([name] { return new QLabel(name); }, name)};
        };
        Fixture five(5, {QStringLiteral("Name"), QStringLiteral("Badge")}, cells, true);
        GenericTableWidget& table = five.table;
        table.resize(800, 400);
        table.show();
        settle();
        QTableView* view = table.view();
        QAbstractItemModel* model = view->model();
        QList<QPointer<QWidget>> holders;
        for (int row = 0; row < 5; ++row)
            holders << view->indexWidget(model->index(row, 1));
        QVERIFY(!holders.contains(nullptr));

        struct Paints : QObject {
            QObject* card;
            int cardPaints = 0;
            QRegion rows;
            explicit Paints(QObject* card)
                : card(card)
            {
            }
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) {
                    if (watched == card)
                        ++cardPaints;
                    else
                        rows += static_cast<QPaintEvent*>(event)->region();
                }
                return false;
            }
        } paints(&table);
        table.installEventFilter(&paints);
        view->viewport()->installEventFilter(&paints);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);

        array next = records(5);
        next[2].as_object()["name"] = "renamed";
        five.model.setRows(next);
        QTRY_VERIFY(!paints.rows.isEmpty());
        settle();
        QCOMPARE(paints.cardPaints, 0);
        QVERIFY(!paints.rows.intersects(view->visualRect(model->index(1, 0)).united(view->visualRect(model->index(1, 1)))));
        QCOMPARE(resets.size() + layouts.size(), 0);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(view->indexWidget(model->index(row, 1)), holders[row].data());
        QLabel* label = nullptr; // its text changed: a new element
        QTRY_VERIFY((label = holders[2]->findChild<QLabel*>()) && label->text() == QStringLiteral("renamed"));
    }

    // Seeded rounds of changed rows, as a reload or the change log brings them (cells that turn from
    // texts into elements and back, texts of every kind, moves, inserts, removals and scrolls): after
    // each, every cell in view shows what the same cell of a table built afresh over the same rows shows.
    void changedRowsShowWhatAFreshTableShows_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("elements, left to right") << true << Qt::LeftToRight;
        QTest::newRow("elements, mirrored") << true << Qt::RightToLeft;
        QTest::newRow("texts only") << false << Qt::LeftToRight;
    }
    void changedRowsShowWhatAFreshTableShows()
    {
        QFETCH(bool, allow);
        QFETCH(Qt::LayoutDirection, direction);
        QList<unsigned> seeds{11, 23, 4099};
        if (const QByteArray seed = qgetenv("QUENRIDGE_TABLE_SEED"); !seed.isEmpty())
            seeds = {seed.toUInt()};
        for (const unsigned seed : seeds) {
            std::mt19937 random(seed);
            int nextId = 0;
            array rows;
            for (; nextId < 12; ++nextId)
                rows.push_back(randomRecord(random, nextId));
            SpecTable changed(rows, allow, direction);
            settle();
            QScrollBar* scroll = changed.table.view()->verticalScrollBar();
            for (int round = 0; round < 12; ++round) {
                QString step;
                const unsigned kind = random() % 10;
                if (kind < 6) {
                    // One to three records change one or two cells; a reload brings them, or the change
                    // log one by one.
                    const bool log = random() % 2;
                    for (unsigned n = 1 + random() % 3; n > 0; --n) {
                        const std::size_t at = random() % rows.size();
                        array& cells = rows[at].as_object()["cells"].as_array();
                        for (unsigned c = 1 + random() % 2; c > 0; --c)
                            cells[random() % cells.size()] = boost::json::string(randomSpec(random).toStdString());
                        if (log)
                            changed.model.changeRecord(int(at), rows[at].as_object());
                        step += QStringLiteral(" change %1").arg(at);
                    }
                    if (!log)
                        changed.model.setRows(rows);
                } else if (kind == 6) {
                    const std::size_t from = random() % rows.size(), to = random() % rows.size();
                    std::swap(rows[from], rows[to]);
                    changed.model.setRows(rows);
                    step = QStringLiteral(" swap %1 %2").arg(from).arg(to);
                } else if (kind == 7 && rows.size() < 16) {
                    const std::size_t at = random() % (rows.size() + 1);
                    rows.insert(rows.begin() + std::ptrdiff_t(at), randomRecord(random, nextId++));
                    changed.model.setRows(rows);
                    step = QStringLiteral(" insert %1").arg(at);
                } else if (kind == 8 && rows.size() > 8) {
                    const std::size_t at = random() % rows.size();
                    rows.erase(rows.begin() + std::ptrdiff_t(at));
                    changed.model.setRows(rows);
                    step = QStringLiteral(" remove %1").arg(at);
                } else {
                    scroll->setValue(int(random() % unsigned(scroll->maximum() + 1)));
                    step = QStringLiteral(" scroll %1").arg(scroll->value());
                }
                settle();

                SpecTable fresh(rows, allow, direction);
                settle();
                fresh.table.view()->verticalScrollBar()->setValue(scroll->value());
                settle();
                const QImage shown = shownPicture(&changed.table);
                const QImage expected = shownPicture(&fresh.table);
                QAbstractItemModel* cells = changed.table.view()->model();
                for (int row = 0; row < cells->rowCount(); ++row)
                    for (int column = 0; column < cells->columnCount(); ++column) {
                        const QRect rect = cellInWindow(changed.table, row, column);
                        QCOMPARE(cellInWindow(fresh.table, row, column), rect);
                        if (rect.isEmpty())
                            continue;
                        const auto* specs = &RecordListModel::recordOf(changed.search.index(row, 0))->at("cells").as_array();
                        QVERIFY2(shown.copy(rect) == expected.copy(rect),
                                 qPrintable(QStringLiteral("seed %1, round %2 (%3): cell %4,%5 (%6) differs from a fresh table's")
                                                .arg(seed)
                                                .arg(round)
                                                .arg(step.trimmed())
                                                .arg(row)
                                                .arg(column)
                                                .arg(QString::fromUtf8(specs->at(std::size_t(column)).as_string().c_str()))));
                    }
            }
        }
    }

    // Every text cell shows its text as one line drawn plainly shows it: up to the first line break and
    // then "…", cut with "…" where it does not fit; centred, or at the right edge in the actions column;
    // left to right and mirrored.
    void everyTextShowsAsOneLine_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("mirrored") << Qt::RightToLeft;
    }
    void everyTextShowsAsOneLine()
    {
        QFETCH(Qt::LayoutDirection, direction);
        array rows;
        const auto n = cellTexts.size();
        for (qsizetype i = 0; i < n; ++i) {
            array cells;
            for (qsizetype column = 0; column < codedHeaders.size(); ++column)
                cells.push_back(boost::json::string((QStringLiteral("t") + cellTexts[(i + column) % n]).toStdString()));
            rows.push_back(object{{"id", i}, {"cells", std::move(cells)}});
        }
        SpecTable shown(rows, false, direction);
        shown.table.resize(1100, 50 + 45 * int(n) + 20); // every row in view
        settle();
        QTableView* view = shown.table.view();
        const QImage picture = shownPicture(&shown.table);
        const QFontMetrics metrics(view->font());
        for (int row = 0; row < int(n); ++row)
            for (int column = 0; column < int(codedHeaders.size()); ++column) {
                const QRect rect = cellInWindow(shown.table, row, column);
                QCOMPARE(rect.height(), 45);
                const QString text = cellTexts[(row + column) % n];
                QImage expected = picture.copy(rect);
                const QRect area = QRect(QPoint(0, 0), rect.size()).adjusted(8, 0, -8, 0);
                const QString line = oneLineOf(text, metrics, area.width());
                {
                    QPainter painter(&expected);
                    painter.fillRect(area.adjusted(0, 0, 0, -1), expected.pixel(2, 2));
                    painter.setFont(view->font());
                    painter.setPen(ColorManager::black);
                    painter.setLayoutDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
                    const bool actions = column == int(codedHeaders.size()) - 1;
                    painter.drawText(area, int((actions ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignHCenter) | Qt::AlignVCenter), line);
                }
                QVERIFY2(
                    picture.copy(rect) == expected,
                    qPrintable(QStringLiteral("cell %1,%2: %3 does not show as \"%4\"").arg(row).arg(column).arg(quoted(text)).arg(line)));
            }
    }

    void rowWithTooManyCellsIsCut()
    {
        Fixture one(1, {QStringLiteral("A")}, [](const object&) { return TableRow{QStringLiteral("a"), QStringLiteral("extra")}; });
        GenericTableWidget& table = one.table;
        QCOMPARE(table.view()->model()->columnCount(), 1);
        QCOMPARE(table.view()->model()->index(0, 0).data().toString(), QStringLiteral("a"));
    }
};

QUENRIDGE_TEST_MAIN(TestTable)
#include "tst_ui_table.moc"
