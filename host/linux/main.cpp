// The portable host: one window titled "TOLVANE" that shows the engine's view, shown on the first
// frame; the process exits with 0 when the window closes.

#include "host_startup.h"
#include "wayland_seat.h"
#include "window_buffer.h"

#include "engine/embedder.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    engine::Project project(host::kProjectFolder);
    project.setEntrypointArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    // Before any other thread runs: it may set the environment.
    host::avoidSeatlessTextInput();
    // The application library loads while the toolkit starts.
    const engine::ApplicationPreload preload(project);

    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(host::kWindowTitle.data(), qsizetype(host::kWindowTitle.size())));
    QScreen* screen = QGuiApplication::screenAt({host::kOriginX, host::kOriginY});
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const host::Geometry geometry = host::scaleToDpi({host::kOriginX, host::kOriginY, host::kWidth, host::kHeight},
                                                     engine::monitorDpi(screen));
    window.setGeometry(geometry.x, geometry.y, geometry.width, geometry.height);
    // The window's pixels are made ready while the first screen is built.
    host::WindowBufferWarmup buffer(window);

    auto controller = std::make_unique<engine::ViewController>(geometry.width, geometry.height, project);
    if (!controller->engine() || !controller->view()) {
        std::fprintf(stderr, "quenridge: the engine could not start: %s\n", controller->errorText().c_str());
        return 1;
    }
    host::RegisterNativePlugins(*controller->engine());

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = static_cast<QWidget*>(controller->view()->nativeWindow());
    layout->addWidget(view);
    view->setFocus();

    controller->engine()->setNextFrameCallback([&window, &buffer] {
        buffer.wait();
        window.show();
    });
    controller->forceRedraw();
    controller->startApplication();

    const int code = application.exec();
    layout->removeWidget(view);
    view->setParent(nullptr); // the controller owns the view
    controller.reset();
    return code;
}
