// The media viewers: the zoom stays between 0.8 times the fitted picture and twice the covering one, an
// address that cannot be fetched shows the error display and closing still works, the video boxes of
// the details and the video player screen.
#include "test_main.h"
#include "core/json.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/tickets_module.h"
#include "shared/local/cache_helper.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/media/zoomable_image_view.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <qcoro/qcorotask.h>

namespace {

testsupport::ShownScreen<> pushTicketMedia(QWidget* screen, const QString& locale = QStringLiteral("en"), QSize size = QSize(800, 600))
{
    return testsupport::showScreen(screen, {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed, .settle = 30});
}

QString link()
{
    return CacheHelper::getString(QStringLiteral("link")).value_or(QString());
}

} // namespace

class TestTicketMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tickets::registerModule(); }

    // A 200 x 100 picture in a 400 x 400 view: fitted at 2, covering at 4; the scale stays in [1.6, 8].
    void zoomLimits()
    {
        ZoomableImageView view;
        view.resize(400, 400);
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        view.setImage(picture);
        QCOMPARE(view.state(), ZoomableImageView::State::Loaded);
        QCOMPARE(view.scale(), 2.0);
        QCOMPARE(view.minScale(), 1.6);
        QCOMPARE(view.maxScale(), 8.0);
        view.setScale(0.1);
        QCOMPARE(view.scale(), 1.6);
        view.setScale(100);
        QCOMPARE(view.scale(), 8.0);
        // The wheel zooms in steps and stops at the limits too.
        for (int i = 0; i < 30; ++i) {
            QWheelEvent wheel(QPointF(200, 200), QPointF(200, 200), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(&view, &wheel);
        }
        QCOMPARE(view.scale(), 1.6);
        view.zoomBy(std::numeric_limits<double>::quiet_NaN(), QPointF(1, 1));
        QCOMPARE(view.scale(), 1.6);
    }

    // The media column's picture: loaded from its address; an unreachable one shows the error display,
    // and the close mark still closes the screen.
    void mediaImage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("stored") << "tickets/error-dialog.png" << true;
        QTest::newRow("missing") << "tickets/none.png" << false;
        QTest::newRow("phone cache path") << "/data/user/0/app/cache/x.png" << false;
    }
    void mediaImage()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        testsupport::World world;
        QVERIFY(world.ready());
        auto* screen = new MediaImageScreen(path, link() + QStringLiteral("storage/") + path);
        auto shown = pushTicketMedia(screen);
        QTRY_VERIFY(screen->viewer()->state() != ZoomableImageView::State::Loading);
        QCOMPARE(screen->viewer()->state(), found ? ZoomableImageView::State::Loaded : ZoomableImageView::State::Failed);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), found ? "media-image-en" : "media-image-failed-en", screen->closeButton());
        QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
        testsupport::settle();
        QVERIFY(shown.root->navigator()->topScreen() != screen);
    }

    void closeMarkMirrors()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto* screen = new MediaImageScreen(QStringLiteral("tickets/cabinet.png"), link() + QStringLiteral("storage/tickets/cabinet.png"));
        auto shown = pushTicketMedia(screen, QStringLiteral("ar"));
        QTRY_COMPARE(screen->viewer()->state(), ZoomableImageView::State::Loaded);
        QCOMPARE(screen->closeButton()->geometry().left(), 30);
        // The close mark keeps to the end edge: the left in Arabic.
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "media-image-ar", screen->closeButton());
        auto* detail = new tickets::ImageDetailScreen(link() + QStringLiteral("storage/tickets/cabinet.png"));
        QCoro::Task<QVariant> pushed = shown.root->navigator()->push(detail);
        Q_UNUSED(pushed);
        QTRY_COMPARE(detail->viewer()->state(), ZoomableImageView::State::Loaded);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "image-detail-ar", detail->closeButton(), detail->closeButton());
    }

    // Two videos: two "Not Supported" boxes in the details; a tap opens "Video Player" with a third.
    void videos()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        const auto* ticket = world.server().store().find(QStringLiteral("Ticket"), QStringLiteral("5"));
        QVERIFY(ticket);
        auto* details = new TicketDetailsScreen(*ticket);
        auto shown = pushTicketMedia(details, QStringLiteral("en"), QSize(1000, 1400));
        const auto boxes = details->findChildren<ChewieVideoWidget*>();
        QCOMPARE(boxes.size(), 2);
        for (auto* box : boxes) {
            QTRY_VERIFY(box->isInitialised());
            QCOMPARE(box->boxText(), QStringLiteral("Not Supported"));
        }
        emit boxes[1]->clicked();
        testsupport::settle();
        auto* player = qobject_cast<VideoPlayerScreen*>(shown.root->navigator()->topScreen());
        QVERIFY(player);
        QCOMPARE(player->videoUrl.toString(), details->storageUrl + QStringLiteral("tickets/drive-light.avi"));
        QVERIFY(testsupport::findByText(player, QStringLiteral("Video Player")));
        QTRY_VERIFY(player->video()->isInitialised());
        QCOMPARE(player->video()->boxText(), QStringLiteral("Not Supported"));
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "video-player-en", player->video());
    }
};

QUENRIDGE_TEST_MAIN(TestTicketMedia)
#include "tst_ticket_media.moc"
