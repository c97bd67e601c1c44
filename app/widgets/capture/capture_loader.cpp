// The screens' side of the capture seam. The dialog and Qt Multimedia behind it live in a library of
// their own (capture_backend, beside the application library), loaded the first time a screen asks for
// the camera; without it there is no camera.
#include "widgets/capture/capture_dialog.h"

#include "core/logging.h"
#include "core/side_library.h"

#include <QLibrary>

#include <memory>

namespace capture {

namespace {

using HasCamera = bool (*)();
using Take = void* (*)(QWidget*, int);

// The library beside the one that holds this code, else in the program's project folder.
QLibrary& backend()
{
    static QLibrary library(core::sideLibraryPath(QStringLiteral("libcapture_backend.so")));
    return library;
}

template <typename Function>
Function resolve(const char* symbol)
{
    const auto function = reinterpret_cast<Function>(backend().resolve(symbol));
    if (!function)
        qCWarning(lcUi).noquote() << "The camera cannot be used:" << backend().errorString();
    return function;
}

} // namespace

bool hasCamera()
{
    const auto function = resolve<HasCamera>("quenridge_capture_has_camera");
    return function && function();
}

QCoro::Task<Result> take(QWidget* context, Kind kind)
{
    const auto function = resolve<Take>("quenridge_capture_take");
    if (!function)
        co_return Result{std::nullopt, noCamera};
    std::unique_ptr<QCoro::Task<Result>> task(static_cast<QCoro::Task<Result>*>(function(context, int(kind))));
    Result result = co_await std::move(*task);
    co_return result;
}

} // namespace capture
