// The chat's media: image addresses, the gallery's pages and thumbnails, saving an image (one file per
// press, "Download failed", "Download error"), the voice player against a fake audio-playback plug-in,
// the voice recorder, and pictures of the gallery in English and Arabic.
#include "test_main.h"
#include "chat_world.h"

#include "modules/chatV2/image_viewer_screen.h"
#include "modules/chatV2/voice_recorder.h"
#include "modules/chatV2/windows_audio_player_widget.h"
#include "plugin_api.h"
#include "shared/local/known_folders.h"

#include <QDir>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace chattest;
using namespace std::chrono_literals;

namespace {

// Drives the image viewer, the voice player and the voice recorder as a user would and checks what
// they show, save or ask for. The viewer tests load images from a ChatWorld's storage, and saving
// is judged by the files found in the documents folder and the messages in the chat's bars. The
// player talks to a fake plug-in: a channel handler logs its calls, and the test sends back the
// events a real one would report, addressed by player id. The last test compares pictures of these
// widgets in both languages.
boost::json::array fiveImages()
{
    return boost::json::array{"chat/site-photo.png", "chat/whiteboard.png", "carousel/portal.jpg", "carousel/support.jpg",
                              "carousel/welcome.jpg"};
}

QStringList savedImages()
{
    // Lists the folder afresh on each call, so counts taken before and after a download can be
    // compared.
    return QDir(folders::documents()).entryList({QStringLiteral("image_*.jpg")}, QDir::Files);
}

// A loopback port that nobody listens on.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Once the probe is closed, a connection to it is
    // refused at once instead of waiting for a timeout.
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Each _data slot feeds the slot of the same name, one run per row. The tests that need served
// images build their own ChatWorld; addresses, durations, player and recorder do without one.
class TestChatMedia : public QObject {
    Q_OBJECT

private slots:
    void imageAddresses_data()
    {
        QTest::addColumn<QString>("entry");    // JSON
        QTest::addColumn<QString>("expected"); // "~" stands for the storage base
        QTest::newRow("relative") << "\"chat/a.png\""
                                  << "~chat/a.png";
        QTest::newRow("http") << "\"http://files.example/a.png\""
                              << "http://files.example/a.png";
        QTest::newRow("https") << "\"https://files.example/a.png\""
                               << "https://files.example/a.png";
        // The value under "imageUrl" follows the same rule as a plain string: relative addresses
        // get the base, full ones stay as they are.
        QTest::newRow("map") << "{\"imageUrl\":\"chat/b.png\"}"
                             << "~chat/b.png";
        QTest::newRow("map with address") << "{\"imageUrl\":\"https://x/b.png\"}"
                                          << "https://x/b.png";
        // With no usable "imageUrl" the whole map is written as text, without quotes, and appended
        // to the base. A null value counts as missing, as the next row shows.
        QTest::newRow("map without imageUrl") << "{\"name\":\"b\"}"
                                              << "~{name: b}";
        QTest::newRow("map with null imageUrl") << "{\"imageUrl\":null}"
                                                << "~{imageUrl: null}";
        QTest::newRow("number") << "5"
                                << "~5";
    }
    void imageAddresses()
    {
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        const QString base = QStringLiteral("http://127.0.0.1:9/storage/");
        // No images are needed, because the address depends only on the entry and the base.
        ImageViewerScreen viewer(boost::json::array{}, 0, base);
        QCOMPARE(viewer._getImageUrl(*json::parse(entry.toUtf8())), expected.replace(QLatin1Char('~'), base));
    }

    void pagesAndThumbnails()
    {
        ChatWorld chat;
        QVERIFY(chat.world.ready());
        auto* viewer = chat.open(new ImageViewerScreen(fiveImages(), 2, chat.storage()));
        // Indexes count from 0 and the title from 1, so start index 2 reads "3 of 5".
        QCOMPARE(viewer->titleText(), QStringLiteral("3 of 5"));
        QCOMPARE(viewer->gallery()->page(), 2);
        QVERIFY(viewer->thumbnailStrip());
        QCOMPARE(viewer->thumbnails().size(), 5);
        QTRY_VERIFY(viewer->gallery()->isLoaded(2));

        // The next page: the arrow key slides there; title and frame follow.
        QTest::keyClick(viewer->gallery(), Qt::Key_Right);
        // The page slides, so the index is waited for rather than read right after the key press.
        QTRY_COMPARE(viewer->currentIndex(), 3);
        // Reads the label itself, to show that the visible title was updated too.
        QCOMPARE(viewer->findChild<QLabel*>("imageViewerTitle")->text(), QStringLiteral("4 of 5"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(viewer->thumbnails()[i]->isFramed(), i == 3);

        // A thumbnail moves the gallery to its page.
        QTest::mouseClick(viewer->thumbnails()[0], Qt::LeftButton);
        QTRY_COMPARE(viewer->currentIndex(), 0);
        QCOMPARE(viewer->titleText(), QStringLiteral("1 of 5"));

        // Zoom is held between contained and three times covered.
        QTRY_VERIFY(viewer->gallery()->isLoaded(0));
        viewer->gallery()->setZoom(100);
        // The upper limit depends on the proportions of image and window, so it is only bracketed
        // here: 100 must come down below 10 yet stay above 1.0, the contained size.
        QVERIFY(viewer->gallery()->zoom() > 1.0 && viewer->gallery()->zoom() < 10);
        viewer->gallery()->setZoom(0.1);
        QCOMPARE(viewer->gallery()->zoom(), 1.0);
    }

    void singleImageAndBrokenEntry()
    {
        ChatWorld chat;
        QVERIFY(chat.world.ready());
        auto* one = chat.open(new ImageViewerScreen(boost::json::array{"chat/site-photo.png"}, 0, chat.storage()));
        QCOMPARE(one->titleText(), QStringLiteral("1 of 1"));
        // A single image has no thumbnail strip; the pointer is null, so callers must check it.
        QVERIFY(!one->thumbnailStrip());
        QTRY_VERIFY(one->gallery()->isLoaded(0));

        // A map without "imageUrl" is asked for by its text form and shows the broken-image box.
        auto* broken = chat.open(
            new ImageViewerScreen(boost::json::array{boost::json::object{{"name", "x"}}, "chat/whiteboard.png"}, 0, chat.storage()));
        // The failure stays with its own page: page 1 still loads, without being turned to, and
        // the title counts the broken entry.
        QTRY_VERIFY(broken->gallery()->hasFailed(0));
        QTRY_VERIFY(broken->gallery()->isLoaded(1));
        QCOMPARE(broken->titleText(), QStringLiteral("1 of 2"));
    }

    // Three viewers run in turn in one world, and the saved files add up. The count must be 1
    // after the first and stay 1 through both failures, which also means the folder must hold no
    // matching file at the start.
    void saving()
    {
        ChatWorld chat;
        QVERIFY(chat.world.ready());
        auto* viewer = chat.open(new ImageViewerScreen(fiveImages(), 0, chat.storage()));
        // Set up before the click, so that no signal can be missed.
        QSignalSpy finished(viewer, &ImageViewerScreen::downloadFinished);

        // Two quick presses save one file.
        auto* download = viewer->findChild<QToolButton*>("imageViewerDownload");
        download->click();
        // The flag is set within the click itself, which is what makes the second request below do
        // nothing.
        QVERIFY(viewer->isDownloading());
        viewer->_downloadImage();
        QTRY_COMPARE(finished.size(), 1);
        // Leaves time for a second download to finish, had one been started, before the counts are
        // checked again.
        testsupport::settle(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(savedImages().size(), 1);
        QVERIFY(!viewer->isDownloading());
        QTRY_VERIFY(chat.bars.filter("Image saved\n").size() == 1);
        // The bar's second line ends with the name of the file that was written.
        QVERIFY(chat.bars.last().endsWith(savedImages().first()));
        QFile saved(QDir(folders::documents()).filePath(savedImages().first()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("\x89PNG")); // the bytes as served, whatever the name says

        // A 404: "Download failed" and no file.
        auto* missing = chat.open(new ImageViewerScreen(boost::json::array{"chat/missing.png"}, 0, chat.storage()));
        QSignalSpy missingDone(missing, &ImageViewerScreen::downloadFinished);
        missing->_downloadImage();
        // downloadFinished comes after a failure as well, so it marks the end of the attempt and
        // not its success.
        QTRY_COMPARE(missingDone.size(), 1);
        QCOMPARE(savedImages().size(), 1);
        QTRY_COMPARE(chat.bars.last(), QStringLiteral("Download failed"));

        // Nobody listening: "Download error"; the button is released.
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1/storage/").arg(closedPort());
        auto* refused = chat.open(new ImageViewerScreen(boost::json::array{"chat/site-photo.png"}, 0, nowhere));
        QSignalSpy refusedDone(refused, &ImageViewerScreen::downloadFinished);
        refused->_downloadImage();
        QTRY_COMPARE(refusedDone.size(), 1);
        QVERIFY(!refused->isDownloading());
        // The text differs from the 404 case: there the server answered, here no connection was
        // made.
        QTRY_COMPARE(chat.bars.last(), QStringLiteral("Download error"));
        QCOMPARE(savedImages().size(), 1);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 s") << qint64(5'000) << "0:05";
        QTest::newRow("65 s") << qint64(65'000) << "1:05";
        // Part seconds are cut off, not rounded: 67.9 s gives 1:07.
        QTest::newRow("67.9 s") << qint64(67'900) << "1:07";
        // Minutes run on past 59, as there is no hours field.
        QTest::newRow("61 min") << qint64(61 * 60'000) << "61:00";
        QTest::newRow("zero") << qint64(0) << "0:00";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(WindowsAudioPlayerWidget::_formatDuration(std::chrono::milliseconds(ms)), text);
    }

    void voicePlayer()
    {
        QStringList calls;
        channels::messenger().setMethodHandler(
            plugins::kAudioPlaybackChannel, [&calls](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
                const auto& map = arguments.as_object();
                // Logs the method, then the address or the position if there is one, such as "seek
                // 30000". The player's id is left out, so the expected strings do not depend on
                // it.
                calls << QString::fromStdString(method) + (map.contains("url") ? ' ' + json::textOf(map.at("url")) : QString()) +
                        (map.contains("positionMs") ? ' ' + json::textOf(map.at("positionMs")) : QString());
                reply(engine::MethodResult::success());
            });
        // Plays the plug-in's side. It adds the player's id to the event, which decides who takes
        // it.
        const auto report = [](int player, const char* method, boost::json::object fields) {
            fields["player"] = player;
            channels::messenger().invokeMethod(plugins::kAudioPlaybackEventsChannel, method, std::move(fields),
                                               [](engine::MethodResult) {});
        };
        {
            // Nothing is fetched from this address; the fake plug-in only logs it.
            auto player = std::make_unique<WindowsAudioPlayerWidget>(QStringLiteral("http://127.0.0.1:9/storage/chat/voice-note.wav"));
            player->show();
            // Nothing is loaded before the first play.
            QCOMPARE(player->durationText()->text(), QStringLiteral("0:00"));
            QCOMPARE(player->positionText()->text(), QStringLiteral("0:00"));
            QCOMPARE(player->seekBar()->maximum(), 0);
            QCOMPARE(player->seekBar()->value(), 0);
            QVERIFY(calls.isEmpty());
            QCOMPARE(player->playButton()->accessibleName(), QStringLiteral("Play"));

            player->playButton()->click();
            QTRY_COMPARE(calls, QStringList{"play http://127.0.0.1:9/storage/chat/voice-note.wav"});
            report(player->playerId(), "state", {{"state", "playing"}});
            // 61 minutes are 3,660,000 ms, shown as "61:00" and as 3660 on the bar, which counts
            // whole seconds.
            report(player->playerId(), "duration", {{"ms", 61 * 60'000}});
            report(player->playerId(), "position", {{"ms", 65'000}});
            // The position was reported last, so the checks after this wait rely on the state and
            // duration having been handled before it.
            QTRY_COMPARE(player->positionText()->text(), QStringLiteral("1:05"));
            QCOMPARE(player->durationText()->text(), QStringLiteral("61:00"));
            QCOMPARE(player->seekBar()->maximum(), 61 * 60);
            QCOMPARE(player->seekBar()->value(), 65);
            QCOMPARE(player->playButton()->accessibleName(), QStringLiteral("Pause"));

            // Pause, then play again (the plug-in resumes the same address).
            player->playButton()->click();
            QTRY_COMPARE(calls.last(), QStringLiteral("pause"));
            // The fake only logs the pause, so the test has to report the new state itself.
            report(player->playerId(), "state", {{"state", "paused"}});
            QTRY_COMPARE(player->playButton()->accessibleName(), QStringLiteral("Play"));
            player->playButton()->click();
            QTRY_COMPARE(calls.last(), QStringLiteral("play http://127.0.0.1:9/storage/chat/voice-note.wav"));

            // Dragging the bar seeks to whole seconds.
            emit player->seekBar()->sliderMoved(30);
            QTRY_COMPARE(calls.last(), QStringLiteral("seek 30000"));

            // A recording that ends gives the play icon back.
            report(player->playerId(), "state", {{"state", "completed"}});
            QTRY_COMPARE(player->playerState(), WindowsAudioPlayerWidget::PlayerState::Completed);
            QCOMPARE(player->playButton()->accessibleName(), QStringLiteral("Play"));
            // Kept for the late reports below, since the player is destroyed before they are sent.
            const int id = player->playerId();
            // A second, unplayed player is alive while those reports arrive; its texts and bar
            // would change if it took an event meant for another id.
            WindowsAudioPlayerWidget other(QStringLiteral("http://127.0.0.1:9/storage/chat/other.wav"));
            player.reset();
            QTRY_COMPARE(calls.last(), QStringLiteral("dispose"));
            // Reports that come after the player has gone are dropped: no other player takes them and
            // nothing is asked of the plug-in.
            const auto asked = calls.size();
            report(id, "duration", {{"ms", 5000}});
            report(id, "position", {{"ms", 1000}});
            testsupport::settle();
            QCOMPARE(calls.size(), asked);
            QCOMPARE(other.durationText()->text(), QStringLiteral("0:00"));
            QCOMPARE(other.positionText()->text(), QStringLiteral("0:00"));
            QCOMPARE(other.seekBar()->maximum(), 0);
        }
        // The handler refers to the local call list, so it is removed before that list goes. By
        // now the block has destroyed both players, and their last calls still found the handler.
        channels::messenger().setMethodHandler(plugins::kAudioPlaybackChannel, {});
    }

    void recorderRecordsNothing()
    {
        ConsoleCapture console;
        VoiceRecorder recorder;
        recorder.show();
        // The cache key changes when an icon's contents do, so an equal key after the click means
        // the button never switched to another picture.
        const qint64 icon = recorder.icon().cacheKey();
        recorder.click();
        testsupport::settle();
        QCOMPARE(ConsoleCapture::matching("Voice recording not supported on this platform").size(), 1);
        QCOMPARE(recorder.icon().cacheKey(), icon);
        // The button must be ready for another click, neither held down nor checked.
        QVERIFY(recorder.isEnabled() && !recorder.isDown() && !recorder.isChecked());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        // A fixed window size, since the layout and so the pictures depend on it.
        ChatWorld chat(QStringLiteral("admin"), locale, QSize(900, 640));
        QVERIFY(chat.world.ready());
        auto* five = chat.open(new ImageViewerScreen(fiveImages(), 2, chat.storage()));
        // Waits for all five pages, not just the current one, so that no picture is taken while
        // images are still loading.
        for (int i = 0; i < 5; ++i)
            QTRY_VERIFY(five->gallery()->isLoaded(i));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat.root.get(), "chat_image_viewer_five_" + locale, five->findChild<QLabel*>("imageViewerTitle"),
                                 five->findChild<QToolButton*>("imageViewerBack"));
        auto* one = chat.open(new ImageViewerScreen(boost::json::array{"chat/whiteboard.png"}, 0, chat.storage()));
        QTRY_VERIFY(one->gallery()->isLoaded(0));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat.root.get(), "chat_image_viewer_one_" + locale, one->findChild<QLabel*>("imageViewerTitle"),
                                 one->findChild<QToolButton*>("imageViewerBack"));

        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("playerCard"));
        auto* layout = new QVBoxLayout(card);
        auto* player = new WindowsAudioPlayerWidget(QStringLiteral("http://127.0.0.1:9/storage/chat/voice-note.wav"), card);
        layout->addWidget(player, 0, Qt::AlignCenter);
        layout->addWidget(new VoiceRecorder(card), 0, Qt::AlignCenter);
        chat.open(card);
        // Calls the player's event methods directly, so no plug-in is needed: the picture shows
        // 0:20 of 1:15.
        player->onDuration(std::chrono::seconds(75));
        player->onPosition(std::chrono::seconds(20));
        // The player keeps its seek bar left to right in every language; the card around it follows the screen.
        QUENRIDGE_VERIFY_PICTURE(chat.root.get(), "chat_voice_player_" + locale, card);
    }
};

QUENRIDGE_TEST_MAIN(TestChatMedia)
#include "tst_chat_media.moc"
