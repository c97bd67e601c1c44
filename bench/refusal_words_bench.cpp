// What a long refusal costs the interface thread, run by hand: build/bench/refusal_words_bench [rounds]
//
// For each reply (a JSON "message" of 2 MB, an HTML page of 2 MB, 2 MB of plain text and a message of
// 5,000 characters), measured over several rounds (medians): turning the reply into the words a bar tells
// (WriteOutcome::refusalSentence), and the event loop held from telling the refusal on a window to the bar
// laid out and painted. The bar's height and the length of its text are printed beside them. Then the
// bar alone, given 2 MB of text as it stands (words, and one word without a space): the event loop held
// until it is painted, and its height.
#include "bench_smoke.h"
#include "Api/write_outcome.h"
#include "core/json.h"
#include "ui/message_bar.h"
#include "ui/outcome_messages.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

QByteArray words(qsizetype size)
{
    static const QByteArray sentence = "The customer could not be saved because the record was changed. ";
    QByteArray text;
    text.reserve(size + sentence.size());
    while (text.size() < size)
        text += sentence;
    text.truncate(size);
    return text;
}

QByteArray page(qsizetype size)
{
    QByteArray html = "<!DOCTYPE html><html><head><title>Error</title></head><body>";
    while (html.size() < size)
        html += "<div class=\"row\"><p>Something went <b>wrong</b> on the server.</p></div>\n";
    return html + "</body></html>";
}

struct Reply {
    const char* name;
    int status;
    QByteArray body;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = bench::sized(argc > 1 ? std::atoi(argv[1]) : 5, 1);
    const qsizetype big = bench::sized<qsizetype>(2 * 1024 * 1024, 64 * 1024);
    const std::vector<Reply> replies = {
        {"message-2mb", 422, "{\"message\":\"" + words(big) + "\"}"},
        {"html-2mb", 500, page(big)},
        {"plain-2mb", 503, words(big)},
        {"message-5000", 422, "{\"message\":\"" + words(5000) + "\"}"},
    };

    ui::Root root;
    root.resize(900, 900);
    root.setHome(new QWidget, QStringLiteral("home"));
    root.show();
    QCoreApplication::processEvents();
    ui::MessageBar* bar = root.messageBar();

    bench::Figures figures;
    for (int round = 0; round < rounds; ++round) {
        for (const Reply& reply : replies) {
            QElapsedTimer clock;
            clock.start();
            const QString sentence = WriteOutcome::refusalSentence(reply.status, reply.body);
            figures.add(std::string("sentence-") + reply.name, double(clock.nsecsElapsed()) / 1e6);

            const std::optional<boost::json::value> parsed = json::parse(reply.body);
            boost::json::object object = parsed && parsed->is_object() ? parsed->get_object() : boost::json::object();
            const WriteOutcome outcome = WriteOutcome::refusedWith(reply.status, reply.body, std::move(object));
            clock.restart();
            ui::showWriteOutcome(&root, outcome, ui::WriteNotice::created(QStringLiteral("Customer")));
            bar->repaint();
            QCoreApplication::processEvents();
            figures.add(std::string("bar-shown-") + reply.name, double(clock.nsecsElapsed()) / 1e6);
            figures.add(std::string("bar-height-") + reply.name, bar->height(), "px");
            figures.add(std::string("bar-text-") + reply.name, double(bar->currentText().size()), "chars");
            bar->clear();
            QCoreApplication::processEvents();
        }
    }
    const std::vector<std::pair<const char*, QString>> texts = {
        {"words-2mb", QString::fromLatin1(words(big))},
        {"one-word-2mb", QString(big, u'x')},
    };
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [name, text] : texts) {
            QElapsedTimer clock;
            clock.start();
            ui::showSnackBar(&root, {.text = text});
            bar->repaint();
            QCoreApplication::processEvents();
            figures.add(std::string("bar-given-") + name, double(clock.nsecsElapsed()) / 1e6);
            figures.add(std::string("bar-given-height-") + name, bar->height(), "px");
            bar->clear();
            QCoreApplication::processEvents();
        }
    }
    figures.print();
    return 0;
}
