// The reference of bench/startup: a bare Qt Widgets window with the host window's title, place and
// size, and nothing else. It links Qt Widgets alone.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("TOLVANE"));
    QScreen* screen = QGuiApplication::screenAt({10, 10});
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double scale = (screen ? screen->logicalDotsPerInch() : 96.0) / 96.0;
    window.setGeometry(int(10 * scale), int(10 * scale), int(1280 * scale), int(720 * scale));
    window.show();
    return application.exec();
}
