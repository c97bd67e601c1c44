// What a server's text of 2 MB costs each kind of place that shows it, beside a short one, run by hand:
// build/bench/server_text_bench [rounds]
//
// For each kind of place (the welcome toast, the home header's name, a label fed through
// ui::setServerText as the chat home's banner and the new-chat error page are, a refusal's bar, and the
// log viewer opening a day whose log holds the text as one line), the longest time the event loop was
// held, from handing the text over until the place is laid out and painted (medians over the rounds).
// The goal: the 2 MB text holds the loop about as long as the short one.
#include "bench_smoke.h"
#include "Api/write_outcome.h"
#include "core/detach.h"
#include "modules/home/home_widgets.h"
#include "modules/logs/log_screen.h"
#include "shared/components/components.h"
#include "shared/local/app_logger.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/root.h"
#include "ui/text.h"
#include "ui/toast.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

QString words(qsizetype size)
{
    static const QString sentence = QStringLiteral("The customer could not be saved because the record was changed. ");
    QString text;
    text.reserve(size + sentence.size());
    while (text.size() < size)
        text += sentence;
    text.truncate(size);
    return text;
}

// The longest time the event loop was held (ms) from `start` until `done`: a zero-time timer ticks
// whenever the loop runs; the longest gap between its ticks (the start counted in) is the stall.
double longestStall(const std::function<void()>& start, const std::function<bool()>& done, int timeoutMs = 600000)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The place painted once more, then the last gap counted.
    QCoreApplication::processEvents();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    qputenv("HOME", scratch.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = bench::sized(argc > 1 ? std::atoi(argv[1]) : 3, 1);
    const qsizetype big = bench::sized<qsizetype>(2 * 1024 * 1024, 64 * 1024);
    const std::pair<const char*, QString> texts[] = {{"short", QStringLiteral("Jane Doe")}, {"2mb", words(big)}};

    ui::Root root;
    root.resize(1000, 760);
    root.setHome(new QWidget, QStringLiteral("home"));
    root.show();
    QCoreApplication::processEvents();

    bench::Figures figures;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [size, text] : texts) {
            const std::string suffix = std::string("-") + size;
            // The welcome toast.
            figures.add("toast" + suffix,
                        longestStall(
                            [&] {
                                components::displayToast(QStringLiteral("Login successful! Welcome %1.").arg(text),
                                                         components::ToastStates::SUCCESS);
                                root.toast()->repaint();
                            },
                            [] { return true; }));
            root.toast()->hide();

            // The home header's name, two lines at most, laid out and painted at a few widths.
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* name = new home::ElidedText(QString(), 2, page);
            column->addWidget(name);
            column->addStretch(1);
            root.navigator()->push(page);
            QCoreApplication::processEvents();
            figures.add("home-header" + suffix,
                        longestStall(
                            [&] {
                                name->setText(text);
                                for (const int width : {300, 400, 500})
                                    name->setMaximumWidth(width), page->repaint();
                            },
                            [] { return true; }));

            // A label given the text through the one door (the chat home's banner, the new-chat page).
            auto* label = ui::plainLabel({}, page);
            label->setWordWrap(true);
            column->insertWidget(1, label);
            figures.add("server-label" + suffix,
                        longestStall(
                            [&] {
                                ui::setServerText(label, text, 3);
                                page->repaint();
                            },
                            [] { return true; }));
            root.navigator()->pop();
            QCoreApplication::processEvents();

            // A refusal whose "message" is the text, told in a bar.
            const WriteOutcome refused = WriteOutcome::refusedWith(
                422, {}, boost::json::object{{"message", boost::json::string(text.toStdString())}});
            figures.add("refusal-bar" + suffix,
                        longestStall(
                            [&] {
                                ui::showWriteOutcome(&root, refused, ui::WriteNotice::created(QStringLiteral("Customer")));
                                root.messageBar()->repaint();
                            },
                            [] { return true; }));
            root.messageBar()->clear();

            // The log viewer opening a day whose log holds the text as one line.
            const QString path = QDir(scratch.path()).filePath(QStringLiteral("day_%1.txt").arg(size));
            {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write("2026-12-18 06:00:00 first line\n");
                file.write(text.toUtf8());
                file.write("\n2026-12-18 06:00:01 last line\n");
            }
            auto* logs = new LogScreen;
            root.navigator()->push(logs);
            QCoreApplication::processEvents();
            figures.add("log-viewer" + suffix,
                        longestStall([&] { detach(logs->viewFile(path)); }, [&] { return root.navigator()->popupCount() > 0; }));
            while (root.navigator()->popupCount() > 0)
                root.navigator()->pop();
            root.navigator()->pop();
            QCoreApplication::processEvents();
        }
    }
    figures.print();
    return 0;
}
