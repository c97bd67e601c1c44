/*
 * Shows a root window off a test's own event loop, renders widgets to images, and judges whether
 * the result looks right. pictureProblem ties the rest together: it captures the window, which
 * settles pending events first, then checks the picture for content and the key widget for
 * visibility, position, clipped text and layout direction. Problems come back as text for the test
 * to report, and an empty string means none was found. Pictures reach the disk only when an
 * environment variable names a folder; the checks work without it.
 */
#include "screenshot.h"

#include "ui/navigator.h"
#include "ui/root.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QPixmap>
#include <QTextDocument>
#include <QWidget>

namespace testsupport {

// Empty when the variable is unset, which capture takes as an order to write nothing.
QString screenshotDir()
{
    return qEnvironmentVariable("QUENRIDGE_SCREENSHOT_DIR");
}

// The locale and size are set before the window is shown, so the first layout already uses them.
// The caller owns the window.
std::unique_ptr<ui::Root> makeRoot(QSize size, const QString& locale)
{
    auto root = std::make_unique<ui::Root>();
    root->setLocale(locale);
    root->resize(size);
    root->show();
    settle();
    return root;
}

// The body runs before the time is checked, so even 0 milliseconds gives one round of events.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // processEvents alone can leave objects passed to deleteLater() alive here, so their
        // deletion is delivered explicitly and replaced widgets are really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
}

// A null widget gives a null image, which hasContent counts as empty. A failed write is only
// logged, and the picture is still returned.
QImage capture(QWidget* widget, const QString& name)
{
    if (!widget)
        return {};
    settle();
    const QImage picture = widget->grab().toImage();
    if (const QString dir = screenshotDir(); !dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString path = QDir(dir).absoluteFilePath(name + QStringLiteral(".png"));
        if (picture.save(path, "PNG"))
            qInfo().noquote() << "wrote" << path;
        else
            qWarning().noquote() << "cannot write" << path;
    }
    return picture;
}

bool hasContent(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    // Samples every fourth pixel both ways against the top left one: a 10 pixel wide image is read
    // at x = 0, 4 and 8. A single flat colour therefore counts as nothing drawn.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

namespace {

// The widest line of a plain single-line text against the room it has; true when it fits.
bool fits(const QWidget* widget, const QString& text, int room)
{
    const QFontMetrics metrics = widget->fontMetrics();
    // Each line is measured alone, with one pixel of tolerance: in a room of 92, a line of 93 fits
    // and one of 94 does not.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (metrics.horizontalAdvance(line) > room + 1)
            return false;
    return true;
}

QString describe(const QWidget* widget, const QString& text, int room)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(widget->fontMetrics().horizontalAdvance(text))
        .arg(room);
}

} // namespace

// Looks at the descendants of the scope, not the scope itself. A null scope gives an empty list.
QStringList clippedTexts(const QWidget* scope)
{
    QStringList clipped;
    if (!scope)
        return clipped;
    const QWidget* window = scope->window();
    for (const QLabel* label : scope->findChildren<QLabel*>()) {
        const QString text = label->text();
        // Wrapped labels can break their lines, and the markup of rich text would be measured as
        // if it were shown, so both are passed over.
        if (!label->isVisibleTo(window) || text.isEmpty() || label->wordWrap() || label->width() <= 0 ||
            (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)))
            continue;
        // A negative indent means that QLabel picks its own, so it counts as 0 here: contents 100
        // wide with margin 4 and indent -1 leave 92.
        const int room = label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
        if (!fits(label, text, room))
            clipped << describe(label, text, room);
    }
    for (const QAbstractButton* button : scope->findChildren<QAbstractButton*>()) {
        // The ampersand marks a shortcut key and takes no width: "&Save" is measured as "Save".
        const QString text = button->text().remove(QLatin1Char('&'));
        if (!button->isVisibleTo(window) || text.isEmpty() || button->width() <= 0)
            continue;
        const int room = button->contentsRect().width() - (button->icon().isNull() ? 0 : button->iconSize().width());
        if (!fits(button, text, room))
            clipped << describe(button, text, room);
    }
    return clipped;
}

// Labels win over buttons with the same text. The match is exact, so a button's text must be given
// with its ampersand. The scope must not be null.
QWidget* findByText(QWidget* scope, const QString& text)
{
    for (QLabel* label : scope->findChildren<QLabel*>())
        if (label->isVisibleTo(scope->window()) && label->text() == text)
            return label;
    for (QAbstractButton* button : scope->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(scope->window()) && button->text() == text)
            return button;
    return nullptr;
}

QString pictureProblem(QWidget* window, const QString& name, QWidget* key, QWidget* start)
{
    if (!window || !key)
        return QStringLiteral("%1: no window or no key widget").arg(name);
    // Capturing lets the window settle first, and a screen may rebuild its widgets meanwhile.
    const QPointer<QWidget> keyAlive(key);
    const QPointer<QWidget> startAlive(start);
    const QImage picture = capture(window, name);
    // A null startAlive can also mean that no start widget was given, hence the test of start
    // itself.
    if (!keyAlive || (start && !startAlive))
        return QStringLiteral("%1: a widget to check was rebuilt while the window settled").arg(name);
    if (!hasContent(picture))
        return QStringLiteral("%1: nothing was drawn").arg(name);
    if (!key->isVisible() || key->width() <= 0 || key->height() <= 0)
        return QStringLiteral("%1: the %2 is not shown").arg(name, QString::fromLatin1(key->metaObject()->className()));
    // mapTo needs the window to be an ancestor of the key widget. Partial overlap with the window
    // is enough to pass.
    const QRect area(key->mapTo(window, QPoint(0, 0)), key->size());
    if (!window->rect().intersects(area))
        return QStringLiteral("%1: the %2 lies outside the window").arg(name, QString::fromLatin1(key->metaObject()->className()));
    if (const QStringList clipped = clippedTexts(key); !clipped.isEmpty())
        return QStringLiteral("%1: clipped text: %2").arg(name, clipped.join(QStringLiteral("; ")));
    const bool rightToLeft = window->layoutDirection() == Qt::RightToLeft;
    if (rightToLeft && !key->isRightToLeft())
        return QStringLiteral("%1: the window is right to left, its content is not").arg(name);
    if (start) {
        const QRect box(start->mapTo(window, QPoint(0, 0)), start->size());
        const int leftGap = box.left();
        // QRect::right() is the last column inside the box, hence the 1: in a window 400 wide, a
        // box at 20 that is 100 wide ends at 119, leaving 280 on the right and 20 on the left.
        // Equal gaps pass in either direction.
        const int rightGap = window->width() - 1 - box.right();
        if (rightToLeft ? rightGap > leftGap : leftGap > rightGap)
            return QStringLiteral("%1: the %2 is not at the %3 edge (%4 px from the left, %5 px from the right)")
                .arg(name, QString::fromLatin1(start->metaObject()->className()),
                     rightToLeft ? QStringLiteral("right") : QStringLiteral("left"))
                .arg(leftGap)
                .arg(rightGap);
    }
    return {};
}

} // namespace testsupport
