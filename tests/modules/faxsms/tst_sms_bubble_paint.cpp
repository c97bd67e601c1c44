// An SMS bubble's text painted as Qt draws each of its lines whole, in the real conversation screen: with the
// fonts the test chooses (QUENRIDGE_TEST_FONTS, tests/fonts/font_sets.h), so it judges alike on every machine,
// and with the machine's own.

#include "test_main.h"
#include "faxsms_fixture.h"
#include "bubble_texts.h"
#include "../../fonts/font_sets.h"
#include "../../fonts/tall_symbols.h"

#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/sms_chat/sms_text.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/bubble_text.h"

#include <QListView>
#include <QMap>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// A conversation of `texts`, the client's and the organisation's by turns, opened in its screen.
SmschatDetailsScreen* openConversation(faxtest::Session& session, const QStringList& texts, int* refreshes)
{
    boost::json::array messages;
    for (int i = 0; i < texts.size(); ++i)
        messages.push_back(boost::json::object{{"msg", faxsms::stringToBase64Url.encode(texts[i]).toStdString()},
                                               {"msg_status", 30},
                                               {"created_at", "2026-11-01T08:00:00Z"},
                                               {"by", i % 2}});
    const RecordMap record{{"id", 1}, {"client_name", "Grace Okafor"}, {"status", 0}, {"chatmsgs", std::move(messages)}};
    auto* screen = session.open(new SmschatDetailsScreen(record, [refreshes] { ++*refreshes; }));
    if (!QTest::qWaitFor([screen] { return !screen->employeesLoading(); }, 5000))
        qWarning("timed out waiting");
    testsupport::settle(50);
    return screen;
}

} // namespace

class TestSmsBubblePaint : public QObject {
    Q_OBJECT

public:
    static void initMain() { testfonts::chooseFontSet(); }

private slots:
    // The test's own fallback font, taller than the bubble's, added before any text is laid out: the only font
    // that draws its symbols, so every font finds it among its fallbacks.
    void initTestCase()
    {
        QVERIFY2(testfonts::fontSetProblem().isEmpty(), qPrintable(testfonts::fontSetProblem()));
        QVERIFY(!testfonts::tallSymbols().isEmpty());
    }

    // A bubble's text is painted as Qt draws each of its lines whole, from the whole device pixel nearest its
    // leading edge: words, emoji and symbols of a fallback font taller than the text's on one baseline, a line
    // as wide as Qt makes it; in both languages, on screens of 1, 1.25, 1.5, 1.75 and 2 device pixels to the
    // pixel, painted first and painted again from the lines kept; over texts of every script with every kind
    // of emoji sequence.
    void bubblesPaintAsWholeLines_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void bubblesPaintAsWholeLines()
    {
        QFETCH(QString, locale);
        QList<std::pair<QString, QString>> named{
            {"symbols of a taller fallback among words and emoji", QStringLiteral("ok 🞀🞁🞂🞃 ok 😀 done ").repeated(5)},
            {"arrows of a taller fallback beside emoji", QStringLiteral("⮜ back ⮞ 👍 next ⮝⮟🎉 ok ").repeated(4)},
            {"a last letter past its advance", QStringLiteral("Łódź ősz şeker 😀 ğüç 👍 Ǻ")},
            {"symbols among right to left words", QStringLiteral("شكرا 🞀 فاتورة 😀 ⮜⮝ مرحبا 👍 ").repeated(4)},
            {"symbols in a left to right line with Arabic", QStringLiteral("invoice 🞁 فاتورة 🎉 paid ⮞ ").repeated(3)},
            // Latin words among emoji (drawn from their pieces), on the emoji's baseline.
            {"Latin words among emoji", QStringLiteral("Thanks 👋🏽 see you at 3 🎉 ok 👍🏿 fine Ǻ ").repeated(3)},
            {"a last letter past its advance, after emoji", QStringLiteral("ok 😀 fj 👍 f")},
            // A letter reaching far past its advance ends each line, with emoji (drawn from pieces) and without.
            {"a last letter far past its advance", QStringLiteral("Zaplaťte do pátku, ať\nok 👍 ť\n😀 ať")},
            // Lines in a font of CFF outlines (Noto Sans CJK draws these where it is installed), no emoji: blended
            // on the bubble as Qt blends them.
            {"CJK, no emoji", QStringLiteral("会议明天下午三点开始。请带合同，谢谢！ありがとう확인감사").repeated(4)}};
        named.append(bubbletest::everyScriptTexts(20261230, 12));
        QStringList texts;
        for (const auto& [name, text] : named)
            texts << text;
        faxtest::Session session(locale);
        int refreshes = 0;
        auto* screen = openConversation(session, texts, &refreshes);
        QListView* list = screen->messageList();
        QCOMPARE(list->model()->rowCount(), texts.size());
        // The lines as the bubble breaks them: the bubble's font, 70 % of the list less the bubble's padding.
        const ui::BubbleText lines(styles::dmSansFont(14, 400));
        const Qt::LayoutDirection direction = list->layoutDirection();
        QMap<QString, QString> failed; // by the text's name, the first case where it differs
        for (int row = 0; row < texts.size(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            screen->openBubbleText(row);
            QWidget* laidOver = list->indexWidget(index);
            QVERIFY(laidOver);
            const QRect rowBox = list->visualRect(index);
            const QRect box = laidOver->geometry().translated(-rowBox.topLeft());
            std::vector<ui::BubbleTextLine> broken;
            lines.breakText(texts[row], int(list->viewport()->width() * 0.7) - 20, &broken);
            QCOMPARE(int(broken.size()) * lines.lineHeight(), box.height());
            for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0})
                for (int round = 0; round < 2; ++round) {
                    const auto painted = [&] {
                        QImage image((QSizeF(list->viewport()->width(), rowBox.height()) * ratio).toSize(), QImage::Format_RGB32);
                        image.setDevicePixelRatio(ratio);
                        image.fill(Qt::green);
                        QPainter painter(&image);
                        QStyleOptionViewItem option;
                        option.initFrom(list->viewport());
                        option.widget = list;
                        option.rect = QRect(0, 0, list->viewport()->width(), rowBox.height());
                        option.direction = direction;
                        list->itemDelegate()->paint(&painter, option, index);
                        return image;
                    };
                    const QImage bubble = painted();
                    // The same bubble, its text box (and a little of the padding around it, where a line's marks
                    // may reach) filled again and each line drawn by Qt; compared there.
                    QImage drawn = bubble.copy();
                    drawn.setDevicePixelRatio(1);
                    const QRect around = box.adjusted(-4, -4, 4, 4);
                    const QRect deviceBox((QPointF(around.topLeft()) * ratio).toPoint(),
                                          (QPointF(around.bottomRight() + QPoint(1, 1)) * ratio).toPoint() - QPoint(1, 1));
                    {
                        QPainter painter(&drawn);
                        const QPoint fillAt = (QPointF(box.left() - 3, box.center().y()) * ratio).toPoint();
                        painter.fillRect(deviceBox, drawn.pixelColor(fillAt));
                        painter.setPen(ColorManager::black);
                        bubbletest::paintAsQtLines(painter, ratio, lines.font(), lines.lineHeight(), texts[row], broken, box, direction);
                    }
                    drawn.setDevicePixelRatio(ratio);
                    int differ = 0;
                    for (int y = deviceBox.top(); y <= deviceBox.bottom(); ++y)
                        for (int x = deviceBox.left(); x <= deviceBox.right(); ++x) {
                            const QRgb p = bubble.pixel(x, y);
                            const QRgb q = drawn.pixel(x, y);
                            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 1)
                                ++differ;
                        }
                    if (differ != 0 && !failed.contains(named[row].first))
                        failed.insert(named[row].first, QStringLiteral("ratio %1, round %2: %3 pixels").arg(ratio).arg(round).arg(differ));
                }
        }
        // Every text that differs, with the first case where it does.
        QStringList listed;
        for (auto it = failed.cbegin(); it != failed.cend(); ++it)
            listed << it.key() + QStringLiteral(" (") + it.value() + u')';
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 texts differ from Qt's lines: %3")
                                .arg(failed.size())
                                .arg(texts.size())
                                .arg(listed.join(QStringLiteral("; ")))));
    }
};

QUENRIDGE_TEST_MAIN(TestSmsBubblePaint)

#include "tst_sms_bubble_paint.moc"
