// Adding the 12th photo of 12 megapixels (4000 by 3000, JPEG) to the staff ticket create form, run by
// hand: QT_QPA_PLATFORM=offscreen build-rel/bench/ticket_attach_bench
//
// The form is open in a window with 11 such photos listed and shown. One round adds a 12th photo that
// was never shown before, the way the camera hands one over, and turns the event loop until its
// thumbnail is drawn. Measured per round: the longest single stretch the interface thread was busy (the
// add itself, or one pass of the event loop: building the row, painting, taking the decoded picture),
// and the resident memory after the round less before it. Medians of the rounds. Goals: no pass longer
// than 50 ms (three frames), and at most 1 MB added (the thumbnail itself, 110 by 200 at 4 bytes a
// pixel, is 0.08 MB; the photo decoded whole would be 46 MB).
#include "bench_support.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_create_screen.h"
#include "shared/network/styles/colors.h"
#include "ui/root.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int rounds = bench::sized(7, 1);

// A 12-megapixel photo-like picture (800 by 600 in a smoke run): gradients with some noise, so that
// JPEG has real work to do.
bool writePhoto(const QString& path, int seed)
{
    const int width = bench::sized(4000, 800);
    const int height = bench::sized(3000, 600);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(quint32(seed + 1));
    for (int i = 0; i < width; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawLine(random.bounded(width), random.bounded(height), random.bounded(width), random.bounded(height));
    }
    painter.end();
    return image.save(path, "JPEG", 90);
}

// Turns the event loop until `done`, noting the longest single pass; the milliseconds of that pass.
template <typename Done>
double runUntil(Done done, double longest)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30'000) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, double(pass.nsecsElapsed()) / 1e6);
        QThread::usleep(200); // the decode runs on a worker; the interface thread is free meanwhile
    }
    return longest;
}

// Whether every picked photo's row is there and its thumbnail drawn (it paints the photo, not the grey box).
bool allShown(const TicketAttachments& attachments, int count)
{
    const auto rows = attachments.listsBox()->findChildren<QWidget*>(QStringLiteral("pickedPicture"));
    if (rows.size() != count)
        return false;
    for (QWidget* picture : rows) {
        if (picture->grab().toImage().pixelColor(55, 100) == QColor(ColorManager::material::grey300))
            return false; // still the grey box
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QUENRIDGE_TEST_MODE", "1"); // never touch the user's credential store
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "ticket_attach_bench"))
        return 1;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), QStringLiteral("http://127.0.0.1:9/"), session::Work::now()));

    std::vector<QString> photos;
    for (int i = 0; i < 11 + rounds; ++i) {
        photos.push_back(dir.filePath(QStringLiteral("photo-%1.jpg").arg(i)));
        if (!writePhoto(photos.back(), i)) {
            std::fprintf(stderr, "ticket_attach_bench: cannot write %s\n", qPrintable(photos.back()));
            return 1;
        }
    }

    ui::Root root;
    root.resize(1000, 1100);
    root.show();
    auto* form = new TicketCreateScreen;
    root.setHome(form);
    TicketAttachments* attachments = form->attachments();
    for (int i = 0; i < 11; ++i)
        attachments->addCaptured(false, photos[std::size_t(i)]);
    runUntil([&] { return allShown(*attachments, 11); }, 0);

    std::vector<double> stalls;
    std::vector<double> added;
    for (int round = 0; round < rounds; ++round) {
        // Back to 11 photos, settled.
        while (attachments->newImages().size() > 11)
            attachments->removeImage(int(attachments->newImages().size()) - 1);
        runUntil([&] { return allShown(*attachments, 11); }, 0);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const long before = residentKiB();

        QElapsedTimer add;
        add.start();
        attachments->addCaptured(false, photos[std::size_t(11 + round)]);
        const double addMs = double(add.nsecsElapsed()) / 1e6;
        const double longest = runUntil([&] { return allShown(*attachments, 12); }, addMs);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        stalls.push_back(longest);
        added.push_back(double(residentKiB() - before) / 1024.0);
        std::printf("round %d: add %.2f ms, longest pass %.2f ms, resident memory added %.2f MB\n", round + 1, addMs, longest,
                    added.back());
    }

    // For comparison only: decoding one such photo whole, as the interface thread did before.
    QElapsedTimer whole;
    whole.start();
    const QImage full(photos.front());
    std::printf("one 12-megapixel photo decoded whole: %.1f ms, %.1f MB\n", double(whole.nsecsElapsed()) / 1e6,
                double(full.sizeInBytes()) / (1024.0 * 1024.0));

    std::printf("figure: attach-12th-photo-max-frame %.2f ms ref - ratio - goal 50\n", median(stalls));
    std::printf("figure: attach-12th-photo-rss %.2f MB ref - ratio - goal 1\n", median(added));
    root.close();
    HiveService::close();
    CacheHelper::close();
    return 0;
}
