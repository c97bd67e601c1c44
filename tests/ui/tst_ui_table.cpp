#include "test_main.h"
#include "screenshot.h"

#include "shared/components/generic_table.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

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
