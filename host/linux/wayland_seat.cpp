/*
 * Finds out, before the toolkit starts, whether the Wayland compositor offers a seat, and selects
 * the "compose" input method when it surely does not. The socket path comes from the environment;
 * a short-lived connection then asks for the registry and reads announcements until the sync
 * callback answers. Failures and timeouts give no answer rather than "no seat", and the
 * environment is then left alone.
 */
#include "wayland_seat.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace host {

namespace {

// The wire protocol: every message is a header of two native-endian 32-bit words (the object, then the
// message's size in bytes in the upper half and its opcode in the lower), then its arguments.
constexpr std::uint32_t displayId = 1;  // wl_display, there from the start
constexpr std::uint32_t registryId = 2; // the ids this connection makes, in order
constexpr std::uint32_t callbackId = 3;
constexpr std::uint16_t displaySync = 0;        // wl_display.sync(new_id callback)
constexpr std::uint16_t displayGetRegistry = 1; // wl_display.get_registry(new_id registry)
constexpr std::uint16_t displayError = 0;       // event wl_display.error
constexpr std::uint16_t registryGlobal = 0;     // event wl_registry.global(name, interface, version)
constexpr std::size_t headerSize = 8;

// Owns the descriptor, so each early return of the probe closes it; copying is deleted because two
// owners would close it twice.
class Socket {
public:
    explicit Socket(int fd)
        : fd_(fd)
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

void putRequest(std::vector<std::uint32_t>& out, std::uint16_t opcode, std::uint32_t newId)
{
    out.push_back(displayId);
    // The size, 12 bytes, goes in the upper half: get_registry gives 0x000C0001.
    out.push_back(std::uint32_t(headerSize + sizeof(std::uint32_t)) << 16 | opcode);
    out.push_back(newId);
}

std::uint32_t wordAt(const std::vector<char>& bytes, std::size_t at)
{
    std::uint32_t word;
    // Copied rather than cast, since the buffer holds plain chars; the caller must ensure that
    // four bytes exist at this offset.
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// The interface a wl_registry.global names, from its arguments; none when they are malformed.
std::optional<std::string_view> globalInterface(const std::vector<char>& bytes, std::size_t arguments, std::size_t end)
{
    if (end - arguments < 2 * sizeof(std::uint32_t))
        return std::nullopt;
    const std::uint32_t length = wordAt(bytes, arguments + sizeof(std::uint32_t)); // with its terminating zero
    const std::size_t text = arguments + 2 * sizeof(std::uint32_t);
    // Checked against the message's end, so a wrong length cannot reach past it. "wl_seat" arrives
    // with length 8 and gives a view of 7 characters.
    if (length == 0 || length > end - text)
        return std::nullopt;
    return std::string_view(bytes.data() + text, length - 1);
}

} // namespace

std::optional<bool> waylandOffersSeat(const std::string& socketPath, int timeoutMs)
{
    sockaddr_un address{};
    // A path that fills the whole array is refused too, which leaves room for the terminating zero
    // that the zeroed address supplies.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0 || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;

    // The registry, then a sync: its callback is done once every global has been announced.
    std::vector<std::uint32_t> requests;
    putRequest(requests, displayGetRegistry, registryId);
    putRequest(requests, displaySync, callbackId);
    const std::size_t requestBytes = requests.size() * sizeof(std::uint32_t);
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the program.
    if (::send(socket.fd(), requests.data(), requestBytes, MSG_NOSIGNAL) != ssize_t(requestBytes))
        return std::nullopt;

    // One deadline covers all the reading: each poll gets only the time left, so a slow trickle of
    // events cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<char> bytes;
    std::size_t read = 0; // where the next message begins
    bool seat = false;
    for (;;) {
        while (bytes.size() - read >= headerSize) {
            const std::uint32_t object = wordAt(bytes, read);
            const std::uint32_t sizeAndOpcode = wordAt(bytes, read + sizeof(std::uint32_t));
            const std::size_t size = sizeAndOpcode >> 16;
            const auto opcode = std::uint16_t(sizeAndOpcode & 0xffff);
            // A size of 0 would leave the read position where it is and loop forever.
            if (size < headerSize || size % sizeof(std::uint32_t) != 0)
                return std::nullopt;
            // Only part of the message has arrived; its bytes stay buffered until the next receive
            // completes it.
            if (bytes.size() - read < size)
                break;
            if (object == displayId && opcode == displayError)
                return std::nullopt;
            // Requests are handled in order, so the globals have come before this event and the
            // answer is final.
            if (object == callbackId)
                return seat;
            if (object == registryId && opcode == registryGlobal) {
                const auto interface = globalInterface(bytes, read + headerSize, read + size);
                if (!interface)
                    return std::nullopt;
                seat = seat || *interface == "wl_seat";
            }
            read += size;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{socket.fd(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::recv(socket.fd(), chunk, sizeof chunk, 0);
        if (got <= 0)
            return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

std::string waylandSocketPath()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A platform list that mentions wayland anywhere, such as "wayland;xcb", goes on; plain "xcb"
    // gives no path.
    if (platform && *platform && std::string_view(platform).find("wayland") == std::string_view::npos)
        return {};
    // This variable hands over an already connected descriptor, so there is no path to probe.
    if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed && *handed)
        return {};
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const std::string name = display && *display ? display : "wayland-0";
    if (name.front() == '/')
        return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With /run/user/1000 and no display name set, this gives /run/user/1000/wayland-0.
    return runtime && *runtime ? std::string(runtime) + '/' + name : std::string();
}

void avoidSeatlessTextInput()
{
    // An input method already chosen in the environment wins.
    if (const char* asked = std::getenv("QT_IM_MODULE"); asked && *asked)
        return;
    const std::string socket = waylandSocketPath();
    // Comparing with false matters: an empty optional is not equal to false, so only a definite
    // "no seat" sets the variable.
    if (!socket.empty() && ::access(socket.c_str(), F_OK) == 0 && waylandOffersSeat(socket) == false)
        ::setenv("QT_IM_MODULE", "compose", 1);
}

} // namespace host
