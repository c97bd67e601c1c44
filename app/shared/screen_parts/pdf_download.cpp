/*
 * Waits for a download, then opens the PDF viewer or shows one message, depending on the outcome.
 */
#include "shared/screen_parts/pdf_download.h"

#include "core/detach.h"
#include "shared/components/components.h"
#include "shared/components/pdf_viewer_screen.h"

#include <QPointer>
#include <QWidget>

namespace invoicefiles {

QCoro::Task<> view(QWidget* screen, QCoro::Task<Download> download, Messages messages)
{
    // The screen can be deleted during the wait; QPointer turns null then, and the raw pointer is
    // used further down just because this check has passed.
    QPointer<QWidget> self(screen);
    const Download file = co_await std::move(download);
    if (!self)
        co_return;
    switch (file.kind) {
    case Download::Kind::Saved:
        if (screen->isVisible())
            detach(components::navigateTo(screen, new PdfViewerScreen(file.path)));
        break;
    case Download::Kind::NoFile:
        messages.show(messages.noFile);
        break;
    case Download::Kind::Refused:
        messages.show(messages.refused(file));
        break;
    case Download::Kind::Failed:
        messages.show(messages.failed(file));
        break;
    }
}

} // namespace invoicefiles
