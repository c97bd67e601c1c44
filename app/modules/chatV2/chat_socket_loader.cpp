// Loads the chat socket library (chat_socket_backend, beside the library that holds this code, else in
// the program's project folder) when the first chat channel is made.
#include "modules/chatV2/chat_socket.h"

#include "core/side_library.h"

#include <QLibrary>

namespace chat_socket {

namespace {

struct Loaded {
    Functions functions;
    QString error;
};

const Loaded& loaded()
{
    static const Loaded result = [] {
        QLibrary library(core::sideLibraryPath(QStringLiteral("libchat_socket_backend.so")));
        Loaded l;
        Functions& f = l.functions;
        f.create = reinterpret_cast<decltype(f.create)>(library.resolve("quenridge_chat_socket_create"));
        f.open = reinterpret_cast<decltype(f.open)>(library.resolve("quenridge_chat_socket_open"));
        f.sendText = reinterpret_cast<decltype(f.sendText)>(library.resolve("quenridge_chat_socket_send"));
        f.close = reinterpret_cast<decltype(f.close)>(library.resolve("quenridge_chat_socket_close"));
        f.abort = reinterpret_cast<decltype(f.abort)>(library.resolve("quenridge_chat_socket_abort"));
        if (!f.create || !f.open || !f.sendText || !f.close || !f.abort) {
            l.error = library.errorString();
            f = {};
        }
        return l; // the library stays loaded for the rest of the process
    }();
    return result;
}

} // namespace

const Functions& functions(QString* error)
{
    if (error)
        *error = loaded().error;
    return loaded().functions;
}

} // namespace chat_socket
