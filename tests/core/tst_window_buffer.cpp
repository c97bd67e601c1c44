#include "test_main.h"
#include "window_buffer.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

// Paints itself one colour and notes which buffer its first paint went to.
class Painted final : public QWidget {
public:
    const uchar* paintedInto = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0x12, 0x34, 0x56));
        const QPaintDevice* device = backingStore()->paintDevice();
        if (!paintedInto && device && device->devType() == QInternal::Image)
            paintedInto = static_cast<const QImage*>(device)->constBits();
    }
};

// The buffer a paint of the whole window would go to (the store promises it only while painting).
const uchar* bufferOf(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store)
        return nullptr;
    store->beginPaint(QRegion(window.rect()));
    const QPaintDevice* device = store->paintDevice();
    const uchar* bits = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->constBits() : nullptr;
    store->endPaint();
    return bits;
}

} // namespace

class TestWindowBuffer : public QObject {
    Q_OBJECT
private slots:
    // The buffer written ahead is the one the first paint uses, and the window shows its own paint; also
    // with device-pixel scaling (the suite runs once more with QT_SCALE_FACTOR=2).
    void firstPaintUsesTheWarmedBuffer()
    {
        Painted window;
        window.resize(64, 48);
        host::WindowBufferWarmup buffer(window);
        QVERIFY(buffer.writes());
        buffer.wait();
        const uchar* warmed = bufferOf(window);
        QVERIFY(warmed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.paintedInto);
        QCOMPARE(window.paintedInto, warmed);
        const QImage frame = window.grab().toImage();
        QCOMPARE(frame.pixelColor(0, 0), QColor(0x12, 0x34, 0x56));
        QCOMPARE(frame.pixelColor(frame.width() - 1, frame.height() - 1), QColor(0x12, 0x34, 0x56));
    }
};

QUENRIDGE_TEST_MAIN(TestWindowBuffer)
#include "tst_window_buffer.moc"
