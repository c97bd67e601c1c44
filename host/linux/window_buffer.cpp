#include "window_buffer.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <cstring>
#include <utility>

namespace host {

WindowBufferWarmup::WindowBufferWarmup(QWidget& window)
{
    window.winId(); // the native window, not mapped yet, and with it the backing store
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    // The size the first paint asks for, so that the buffer made here is the one it keeps.
    store->resize(window.size());
    store->beginPaint(QRegion(QRect(QPoint(), window.size())));
    painting_ = store;
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    // constBits() does not detach: the bytes written are the backing store's own (with device-pixel
    // scaling, the image shares them). Nothing reads them before the first paint, which overwrites them.
    auto* bytes = const_cast<uchar*>(image->constBits());
    const auto size = size_t(image->sizeInBytes());
    if (!bytes || size == 0)
        return;
    thread_ = std::thread([bytes, size] { std::memset(bytes, 0, size); });
    writes_ = true;
}

WindowBufferWarmup::~WindowBufferWarmup()
{
    wait();
}

void WindowBufferWarmup::wait()
{
    if (thread_.joinable())
        thread_.join();
    if (painting_)
        std::exchange(painting_, nullptr)->endPaint();
}

} // namespace host
