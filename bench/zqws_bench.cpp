// Times the web-service exchange against a loopback server.
//
//   zqws_bench serve              serves a fixed SOAP reply on 127.0.0.1, prints the port
//   zqws_bench body               prints the request body the client sends
//   zqws_bench client PORT COUNT  makes COUNT calls, prints each call's seconds
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/init.h>

#include "utilities/net/zqws.h"

namespace {

const char kMethod[] = "WSZQF";
// Serve sends this text and Client compares each result with the whole of it, so the two sides
// must be built from the same value.
const char kResult[] = "OK|x|http://updates.example/VLQ/info.ini";

// The body is built first because the header has to state its exact size in bytes.
std::string ReplyBytes() {
    const std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
                             "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                             "<WSZQFResponse xmlns=\"http://127.0.0.1/\"><WSZQFResult>" +
                             kResult + "</WSZQFResult></WSZQFResponse></soap:Body></soap:Envelope>";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Reads one request: header through its empty line, then the declared body.
bool ReadRequest(int fd) {
    std::string request;
    // Stays npos until the header's empty line has arrived, then holds the size of the whole
    // request, header included.
    size_t expected = std::string::npos;
    char buffer[4096];
    while (expected == std::string::npos || request.size() < expected) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed before the request was complete; a negative value is an
        // error. Either way no reply is sent.
        if (n <= 0) return false;
        request.append(buffer, static_cast<size_t>(n));
        // Searches everything received so far, since the empty line may be split between two
        // receives.
        const size_t end = request.find("\r\n\r\n");
        if (expected == std::string::npos && end != std::string::npos) {
            // A match beyond the header belongs to the body and is ignored. A missing field gives
            // npos, which also fails the comparison, so the body counts as empty. The 15 skips the
            // field's name and colon: with the empty line at 200 and a declared length of 300,
            // expected is 200 + 4 + 300 = 504.
            const size_t field = request.find("Content-Length:");
            expected = end + 4 + (field < end ? std::strtoul(request.c_str() + field + 15, nullptr, 10) : 0);
        }
    }
    return true;
}

// Handles one connection at a time and loops until the process is ended; it returns only when
// setting up the listener fails.
int Serve() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    // The port was left at zero, so bind lets the system choose a free one and getsockname reads
    // back which it was.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), size) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        std::perror("zqws_bench serve");
        return 1;
    }
    std::printf("%d\n", ntohs(addr.sin_port));
    // Flushed at once because the loop below never returns, and a caller reading through a pipe
    // needs the port first.
    std::fflush(stdout);
    const std::string reply = ReplyBytes();
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        // MSG_NOSIGNAL turns a client that has already gone into a failed send instead of a signal
        // that would end the server.
        if (ReadRequest(client)) send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(client);
    }
}

int Client(int port, int count) {
    // Keeps the toolkit initialised for the whole run; it must outlive every service object made
    // in the loop.
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 2;
    for (int i = 0; i < count; ++i) {
        // The clock starts before the service object is built, so each figure covers construction,
        // parameters and the call. It stops before the result is compared, which keeps the check
        // and the printing out of the time.
        const auto start = std::chrono::steady_clock::now();
        CZQWS service("127.0.0.1", port);
        service.AddParam("func", "1");
        service.AddParam("param1", "R9-INS-S-Corvellan");
        const std::string result = service.CallMethod(kMethod);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (result != kResult) {
            std::fprintf(stderr, "zqws_bench: call %d gave \"%s\"\n", i, result.c_str());
            return 1;
        }
        std::printf("%.6f\n", elapsed.count());
    }
    return 0;
}

// Passes the same method and parameters as Client, so that the printed body matches what a timed
// call sends.
std::string RequestBody() {
    const std::string request = ZQWSBuildRequest("127.0.0.1", "/zqdb.asmx", "http://127.0.0.1/", kMethod,
                                                 {{"func", "1"}, {"param1", "R9-INS-S-Corvellan"}});
    // Keeps what follows the header's empty line; the 4 skips the two line ends.
    return request.substr(request.find("\r\n\r\n") + 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "serve") == 0) return Serve();
    if (argc == 2 && std::strcmp(argv[1], "body") == 0) {
        std::fputs(RequestBody().c_str(), stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "client") == 0) return Client(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: zqws_bench serve | body | client PORT COUNT\n");
    return 2;
}
