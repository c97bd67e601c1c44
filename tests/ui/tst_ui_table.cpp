#include "screenshot.h"

#include "shared/components/generic_table.h"
#include "shared/network/styles/colors.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testsupport::settle;

namespace {
std::vector<TableRow> rows(int count)
{
    std::vector<TableRow> list;
    for (int i = 0; i < count; ++i)
        list.push_back({QStringLiteral("r%1").arg(i), boost::json::value(i), QStringLiteral("x")});
    return list;
}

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
        GenericTableWidget table({QStringLiteral("Ticket"), title}, {{QStringLiteral("T-1"), QStringLiteral("edit")}});
        QAbstractItemModel* model = table.view()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString().isEmpty(), actions);
        const int alignment = model->index(0, 1).data(Qt::TextAlignmentRole).toInt();
        QCOMPARE(bool(alignment & Qt::AlignRight), actions);
        QCOMPARE(bool(model->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter), true);
    }

    void shapeAndEmptyRows()
    {
        GenericTableWidget empty({QStringLiteral("Name"), QStringLiteral("Email")}, {});
        empty.resize(1100, 400);
        empty.show();
        settle();
        QCOMPARE(empty.view()->model()->rowCount(), 0);
        QVERIFY(empty.view()->horizontalHeader()->isVisible());
        QCOMPARE(empty.view()->horizontalHeader()->height(), 50);

        GenericTableWidget table({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, rows(3));
        table.resize(1100, 400);
        table.show();
        settle();
        QCOMPARE(table.view()->rowHeight(0), 45);
        QVERIFY(qAbs(table.view()->columnWidth(0) - table.view()->columnWidth(2)) <= 1);
        QCOMPARE(table.view()->model()->index(1, 1).data().toString(), QStringLiteral("1"));
    }

    void rowsWithoutATapAreInert()
    {
        QList<int> tapped;
        GenericTableWidget table({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, rows(4),
                                 {[&] { tapped << 0; }, [&] { tapped << 1; }});
        table.resize(1100, 400);
        table.show();
        settle();
        click(table, 1, 2);
        click(table, 3);
        click(table, 2);
        click(table, 0, 1);
        QCOMPARE(tapped, QList<int>({1, 0}));
    }

    void zebraRows()
    {
        GenericTableWidget table({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, rows(2));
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
        std::vector<TableRow> list;
        for (int i = 0; i < 40; ++i)
            list.push_back({QStringLiteral("T-%1").arg(i), TableCell([&built] {
                                ++built;
                                return new QPushButton(QStringLiteral("Edit"));
                            })});
        GenericTableWidget table({QStringLiteral("Ticket"), QStringLiteral("Actions")}, std::move(list), {}, 50, 45, allow);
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
        } else {
            QVERIFY(!table.view()->indexWidget(model->index(0, 1)));
            QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("QPushButton"));
        }
    }

    void rowWithTooManyCellsIsCut()
    {
        GenericTableWidget table({QStringLiteral("A")}, {{QStringLiteral("a"), QStringLiteral("extra")}});
        QCOMPARE(table.view()->model()->columnCount(), 1);
        QCOMPARE(table.view()->model()->index(0, 0).data().toString(), QStringLiteral("a"));
    }
};

QTEST_MAIN(TestTable)
#include "tst_ui_table.moc"
