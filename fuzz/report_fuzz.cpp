// Tool report records through the report channel: a peer sends any bytes, in pieces, and closes
// its sending side. The server answers 1 only for a whole record to a window that takes it (the
// handler then sees exactly the record's text), 0 for anything refused, or just closes when the
// record never completed; and it goes on serving the next peer.
#include "fuzzsupport.h"
#include "platform/report.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

struct Server {
    plat::ReportServer server;
    plat::WindowHandle window = 0;
    int calls = 0;
    plat::ReportRecord last;

    Server() {
        fuzz::Scratch();
        setenv("XDG_RUNTIME_DIR", fuzz::Scratch().c_str(), 1);
        FUZZ_CHECK(server.Listen(), "listen");
        window = server.RegisterWindow([this](const plat::ReportRecord& record) {
            ++calls;
            last = record;
            return 1;
        });
    }
};

Server& TheServer() {
    static Server* server = new Server; // lives as long as the process
    return *server;
}

int Connect() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = fuzz::Scratch() + "/quarver/" + std::to_string(getpid()) + ".sock";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(fd >= 0, "socket");
    FUZZ_CHECK(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, path);
    return fd;
}

uint32_t Get32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// Serves until the peer has its answer or sees the connection closed: -1 closed, else the answer.
int Exchange(Server& s, int fd) {
    for (int round = 0; round < 1000; ++round) {
        s.server.ProcessPending();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, round < 10 ? 0 : 1) > 0) {
            unsigned char byte;
            ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
            if (n == 1) return byte;
            if (n == 0 || (n < 0 && errno != EAGAIN)) return -1;
        }
    }
    fuzz::Fail("the server neither answered nor closed the connection");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = TheServer();
    FuzzedDataProvider in(data, size);
    const bool toOurWindow = in.ConsumeBool();
    const size_t pieces = in.ConsumeIntegralInRange<size_t>(1, 4);
    std::string bytes = in.ConsumeRemainingBytesAsString();
    // Most records go to the one window, so that the handler's side is reached as well.
    if (toOurWindow && bytes.size() >= 16)
        for (int i = 0; i < 8; ++i)
            bytes[8 + static_cast<size_t>(i)] = static_cast<char>((s.window >> (8 * i)) & 0xFF);

    const int callsBefore = s.calls;
    const int fd = Connect();
    size_t sent = 0;
    for (size_t piece = 1; piece <= pieces; ++piece) {
        const size_t upTo = piece == pieces ? bytes.size() : bytes.size() * piece / pieces;
        while (sent < upTo) {
            ssize_t n = send(fd, bytes.data() + sent, upTo - sent, MSG_NOSIGNAL);
            if (n <= 0) break; // the server may refuse early and close
            sent += static_cast<size_t>(n);
        }
        s.server.ProcessPending();
    }
    shutdown(fd, SHUT_WR);
    const int answer = Exchange(s, fd);
    close(fd);

    const bool headerValid = bytes.size() >= 32 && std::memcmp(bytes.data(), "QVRP", 4) == 0 &&
                             Get32(bytes, 4) == 1 && Get32(bytes, 28) <= plat::kMaxRecordText;
    const bool whole = headerValid && bytes.size() >= 32 + size_t{Get32(bytes, 28)};
    const std::string padded = bytes.size() >= 16 ? bytes : std::string(16, '\0');
    const uint64_t handle = Get32(padded, 8) | uint64_t{Get32(padded, 12)} << 32;
    const bool taken = whole && handle == s.window;
    const std::string detail =
        "bytes " + std::to_string(bytes.size()) + " answer " + std::to_string(answer);
    if (bytes.size() >= 32 && !headerValid)
        FUZZ_CHECK(answer == 0, detail + ": a bad header is refused");
    if (bytes.size() < 32 || (headerValid && !whole))
        FUZZ_CHECK(answer == -1, detail + ": an unfinished record gets no answer");
    if (whole) FUZZ_CHECK(answer == (taken ? 1 : 0), detail);
    FUZZ_CHECK(s.calls == callsBefore + (taken ? 1 : 0), detail + ": handler calls");
    if (taken) {
        FUZZ_CHECK(s.last.text == bytes.substr(32, Get32(bytes, 28)), detail + ": text");
        FUZZ_CHECK(s.last.message == Get32(bytes, 16) && s.last.identifier == Get32(bytes, 20),
                   detail + ": fields");
        FUZZ_CHECK(s.last.hasData == ((Get32(bytes, 24) & 1) != 0), detail + ": flag");
    }
    return 0;
}
