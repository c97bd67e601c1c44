// The screens' side of the capture seam. The camera panel and Qt Multimedia behind it live in a library
// of their own (capture_backend, beside the application library), loaded the first time a screen asks
// for the camera; without it there is no camera. The panel is shown here, in a dialog of the navigator.
#include "widgets/capture/capture_dialog.h"

#include "core/logging.h"
#include "core/side_library.h"
#include "ui/dialogs.h"

#include <QLibrary>
#include <QPointer>

#include <memory>

namespace capture {

namespace {

using HasCamera = bool (*)();
using MakePanel = QWidget* (*)(int, const void*);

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
    const auto make = resolve<MakePanel>("quenridge_capture_panel");
    if (!make || !hasCamera())
        co_return Result{std::nullopt, noCamera};
    const QString title = kind == Kind::Photo ? QStringLiteral("Take photo") : QStringLiteral("Record video");
    auto showing = showPanel(context, title, [make, kind](Done done) { return make(int(kind), &done); });
    Result result = co_await std::move(showing);
    co_return result;
}

QCoro::Task<Result> showPanel(const QWidget* context, QString title, std::function<QWidget*(Done)> make)
{
    auto* dialog = new ui::AlertDialog;
    dialog->setObjectName(QStringLiteral("captureDialog"));
    dialog->setTitle(title);
    const QPointer<QWidget> shown(dialog);
    // What the panel reported, kept for the dialog's end; nothing once the dialog has closed.
    const auto reported = std::make_shared<std::optional<Result>>();
    QWidget* panel = make([shown, reported](Result result) {
        if (!shown || *reported)
            return;
        *reported = std::move(result);
        ui::closePopup(shown, true);
    });
    if (panel)
        dialog->setContent(panel);
    auto showing = ui::showDialog(context, dialog);
    const QVariant closed = co_await std::move(showing);
    // Dismissed, or closed with its route (a report on that turn too): nothing taken.
    if (!closed.toBool() || !*reported)
        co_return Result{};
    co_return std::move(**reported);
}

} // namespace capture
