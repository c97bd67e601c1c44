#include "screenshot.h"

#include "ui/navigator.h"
#include "ui/root.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString screenshotDir()
{
    const QString configured = qEnvironmentVariable("QUENRIDGE_SCREENSHOT_DIR");
    return configured.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("screenshots")) : configured;
}

std::unique_ptr<ui::Root> makeRoot(QSize size, const QString& locale)
{
    auto root = std::make_unique<ui::Root>();
    root->setLocale(locale);
    root->resize(size);
    root->show();
    settle();
    return root;
}

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    if (!widget)
        return {};
    settle();
    QDir().mkpath(screenshotDir());
    const QString path = QDir(screenshotDir()).absoluteFilePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

QString screenshot(QWidget* screen, const QString& name, QSize size, const QString& locale)
{
    auto root = makeRoot(size, locale);
    root->setHome(screen);
    return saveScreenshot(root.get(), name);
}

bool hasContent(const QString& pngPath)
{
    const QImage image(pngPath);
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace testsupport
