// The development tenant server: `devserver [--port N] [--seed DIR] [--mark-texts MARKUP]`.
#include "devserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Reads the options, loads the server with the seed folder, opens the local port and runs the
// event loop until the application quits. A port that cannot be opened ends the program with code
// 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port on 127.0.0.1.", "port", "8080");
    QCommandLineOption seedOption("seed", "Folder of the seed files.", "dir", devserver::Server::defaultSeedDir());
    QCommandLineOption markOption("mark-texts", "Appends the markup to every free text of the seeded records.", "markup");
    parser.addOptions({portOption, seedOption, markOption});
    parser.process(app);

    devserver::Server server(parser.value(seedOption));
    // Done before listening, so no request sees unmarked texts.
    if (parser.isSet(markOption))
        server.store().markTexts(parser.value(markOption));
    if (!server.listenLocal(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("devserver: listening on %s\n", qPrintable(server.baseUrl()));
    // Output to a pipe is buffered, so without the flush a waiting parent process might not see
    // the address.
    std::fflush(stdout);
    return app.exec();
}
