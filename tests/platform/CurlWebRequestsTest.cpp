/*
 * Drives the curl-based web requests against a real HTTP server that runs on its own thread on the
 * loopback interface. A test queues a request with PostForm, then alternates Poll and a short wait
 * until nothing is pending, and reads the outcome from the shared request object. The server
 * chooses its reply by path and records what it read, so both directions can be checked. That
 * record is shared between the two threads and guarded by a mutex. The fixture's member order
 * matters, for proxy settings at the start and for shutdown at the end.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/TestSupport.hpp"
#include "platform/WebRequest.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace platform {

// GoogleTest finds PrintTo through the namespace of its argument, so this stands in platform and
// outside the unnamed namespace below.
void PrintTo(WebResult result, std::ostream* out) {
    // Indexed by the enum's numeric value: the order must match WebResult, and a new value there
    // needs a name here.
    static const char* const kNames[] = {"InProgress", "Success", "ConnectionError", "ProtocolError",
                                         "DataProcessingError"};
    *out << kNames[static_cast<int>(result)];
}

namespace {

// The largest reply body the client under test accepts: /exact-cap with 65536 bytes succeeds,
// /huge with 262144 does not.
constexpr size_t kCap = 64 * 1024;

// A one-thread HTTP/1.1 server on 127.0.0.1 with canned replies by path. It serves one connection at
// a time and closes each after its reply. It records every request it read.
class LoopbackServer {
public:
    // target keeps the query and path drops it: "/fail?token=1" has the path "/fail". headers
    // leaves out the request line.
    struct Received {
        std::string method, target, path, headers, body;
    };

    LoopbackServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // sin_port is still zero, so the kernel picks a free port and getsockname reads it back
        // into address. This keeps test runs on one machine from colliding over a fixed port.
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listen, 16) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        // Started last, when the socket and all members, including the mutex declared after the
        // thread, are ready. Clients can connect even before the thread reaches accept, as the
        // socket is already listening.
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackServer() {
        m_stopping = true;
        shutdown(m_listen, SHUT_RDWR);  // wakes accept
        // Waits for the connection being handled, too, so a client held on /hold must have closed
        // its side by now.
        m_thread.join();
        // Closed only after the join; otherwise the thread could call accept on a descriptor
        // number that has been reused.
        close(m_listen);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // Returns a copy made under the lock, since the server thread may append while the test reads.
    std::vector<Received> Requests() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void Serve() {
        while (!m_stopping) {
            int client = accept(m_listen, nullptr, nullptr);
            // This is the normal way out once the destructor has shut the socket down.
            if (client < 0) return;
            Handle(client);
            close(client);
        }
    }

    void Handle(int client) {
        Received request;
        // A connection that ends before a whole request has arrived is neither recorded nor
        // answered.
        if (!ReadRequest(client, request)) return;
        {
            // Recorded before replying, so a test that has its reply also finds the request. The
            // lock is released before any sending, so Requests does not block while /hold waits.
            std::lock_guard lock(m_mutex);
            m_received.push_back(request);
        }
        if (request.path == "/ok") {
            // Echoes the body so that each reply can be matched to its request: the form a=1
            // yields "hello a=1".
            Send(client, Reply("200 OK", "hello " + request.body));
        } else if (request.path == "/teapot") {
            Send(client, Reply("418 I'm a teapot", "short and stout"));
        } else if (request.path == "/fail") {
            Send(client, Reply("500 Internal Server Error", "{\"error\":\"db down\"}"));
        } else if (request.path == "/redirect") {
            Send(client,
                 "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (request.path == "/huge") {
            Send(client, Reply("200 OK", std::string(4 * kCap, 'h')));
        } else if (request.path == "/huge-unannounced") {
            // No Content-Length: the size is only known while reading.
            Send(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            Send(client, std::string(4 * kCap, 'u'));
        } else if (request.path == "/exact-cap") {
            Send(client, Reply("200 OK", std::string(kCap, 'e')));
        } else if (request.path == "/hold") {
            // Answer nothing; wait for the client to give up and close.
            char byte;
            // recv gives 0 when the client closes and a negative value on error; either ends the
            // wait.
            while (recv(client, &byte, 1, 0) > 0) {
            }
        }
        // "/hangup" and anything else: close without a reply.
    }

    static std::string Reply(const std::string& status, const std::string& body) {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    static void Send(int client, const std::string& data) {
        size_t sent = 0;
        // send may take only part of the data, so each round goes on from where the last one
        // stopped.
        while (sent < data.size()) {
            // The client may hang up mid-reply (that is what some tests check): no SIGPIPE.
            ssize_t n = send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    // Collects bytes until the header block and the announced body are complete. Returns false if
    // the client closes or fails first. Without a Content-Length the body is taken as empty.
    static bool ReadRequest(int client, Received& out) {
        std::string data;
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        char buffer[4096];
        while (true) {
            // The head is parsed once; later rounds only wait for the rest of the body.
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    std::string head = data.substr(0, headerEnd);
                    // Header names are case-insensitive, so the search runs on a lowered copy. It
                    // has the same length, so positions found in it also fit head.
                    std::string lower = head;
                    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    size_t at = lower.find("\r\ncontent-length:");
                    // 17 is the length of the searched text, line break and colon included. stoul
                    // skips the space before the number and stops at the line end.
                    if (at != std::string::npos) contentLength = std::stoul(head.substr(at + 17));
                    // For "POST /ok?x=1 HTTP/1.1" the spaces are at 4 and 12, so the target is the
                    // 7 characters from position 5.
                    size_t firstSpace = head.find(' ');
                    size_t secondSpace = head.find(' ', firstSpace + 1);
                    out.method = head.substr(0, firstSpace);
                    out.target = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
                    // Without a '?' find returns npos, and substr then takes the whole target.
                    out.path = out.target.substr(0, out.target.find('?'));
                    out.headers = head.substr(head.find("\r\n") + 2);
                }
            }
            // The 4 is the blank line's "\r\n\r\n": a head ending at 100 with a body of 5 needs
            // 109 bytes.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) {
                out.body = data.substr(headerEnd + 4, contentLength);
                return true;
            }
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Received> m_received;
};

// A port nothing listens on: bound, then released.
uint16_t ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket never listened, so connecting to the port is refused unless another process takes
    // it in the meantime.
    close(s);
    return ntohs(address.sin_port);
}

class PlatformCurlWebRequests : public ::testing::Test {
protected:
    // Frames of the game loop, with the waiting that a frame's own duration would give.
    bool PollUntilIdle(IWebRequests& web) {
        // The frame limit turns a stuck transfer into a failed assertion instead of a hanging
        // test.
        for (int frame = 0; frame < 2000; ++frame) {
            web.Poll();
            if (web.PendingCount() == 0) return true;
            detail::WaitForWebActivity(web, 10);
        }
        return false;
    }

    // Declared first, so proxy settings from the shell are out of the way before the client is
    // made, and the environment is restored only after the server thread has ended.
    testing::ScopedEnv m_env{{"http_proxy", std::nullopt},
                             {"HTTP_PROXY", std::nullopt},
                             {"all_proxy", std::nullopt},
                             {"ALL_PROXY", std::nullopt},
                             {"no_proxy", "127.0.0.1"}};
    // Declared before m_web and so destroyed after it: the client closes its connections first,
    // which lets a handler waiting in /hold finish before the server joins its thread.
    LoopbackServer m_server;
    std::unique_ptr<IWebRequests> m_web = MakeCurlWebRequests({5, 10, kCap});
};

TEST_F(PlatformCurlWebRequests, RepliesAreClassified) {
    struct Case {
        std::string url;
        WebResult result;
        long code;
        std::string text;
    };
    // A redirect is not followed: 302 counts as a success with its own empty body. Error statuses
    // keep their text, while a body over the cap keeps the code 200 but gives no text. A file URL
    // fails like an unreachable host, with code 0.
    const Case cases[] = {
        {m_server.Url("/ok"), WebResult::Success, 200, "hello a=1"},
        {m_server.Url("/redirect"), WebResult::Success, 302, ""},
        {m_server.Url("/exact-cap"), WebResult::Success, 200, std::string(kCap, 'e')},
        {m_server.Url("/teapot"), WebResult::ProtocolError, 418, "short and stout"},
        {m_server.Url("/fail"), WebResult::ProtocolError, 500, "{\"error\":\"db down\"}"},
        {m_server.Url("/huge"), WebResult::DataProcessingError, 200, ""},
        {m_server.Url("/huge-unannounced"), WebResult::DataProcessingError, 200, ""},
        {m_server.Url("/hangup"), WebResult::ConnectionError, 0, ""},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok", WebResult::ConnectionError, 0, ""},
        {"file:///etc/passwd", WebResult::ConnectionError, 0, ""},
    };
    for (const auto& c : cases) {
        auto request = m_web->PostForm(c.url, {{"a", "1"}});
        ASSERT_TRUE(PollUntilIdle(*m_web)) << c.url;
        ASSERT_TRUE(request->IsDone()) << c.url;
        EXPECT_EQ(request->result, c.result) << c.url << ": " << request->error;
        EXPECT_EQ(request->responseCode, c.code) << c.url;
        EXPECT_EQ(request->text, c.text) << c.url;
        EXPECT_EQ(request->url, c.url);
        EXPECT_EQ(request->error.empty(), c.result == WebResult::Success) << c.url << ": " << request->error;
    }
}

TEST_F(PlatformCurlWebRequests, FormIsUrlEncodedWithNoExtraHeaders) {
    const std::string bigValue(3000,
                               'v');  // large enough that curl would otherwise ask "Expect: 100-continue"
    auto request = m_web->PostForm(m_server.Url("/ok"), {{"name", "O'Brien & co"},
                                                         {"score", "100"},
                                                         {"json", "{\"k\":\"v=1\"}"},
                                                         {"empty", ""},
                                                         {"한글", "점수+1"},
                                                         {"big", bigValue}});
    ASSERT_TRUE(PollUntilIdle(*m_web));
    ASSERT_EQ(request->result, WebResult::Success) << request->error;

    auto received = m_server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/ok");
    // Fields keep their order, and names are encoded as well as values. A space becomes %20, not
    // '+', a literal plus becomes %2B, an empty value keeps its '=', and Hangul goes out as UTF-8
    // bytes, "한" as %ED%95%9C.
    EXPECT_EQ(received[0].body,
              "name=O%27Brien%20%26%20co&score=100&json=%7B%22k%22%3A%22v%3D1%22%7D&empty=&"
              "%ED%95%9C%EA%B8%80=%EC%A0%90%EC%88%98%2B1&big=" +
                  bigValue);
    EXPECT_NE(received[0].headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos)
        << received[0].headers;

    std::vector<std::string> names;
    // The last header has no line break after it, so end falls back to the size, and at then
    // passes the size and ends the loop.
    for (size_t at = 0; at < received[0].headers.size();) {
        size_t end = received[0].headers.find("\r\n", at);
        if (end == std::string::npos) end = received[0].headers.size();
        std::string line = received[0].headers.substr(at, end - at);
        names.push_back(line.substr(0, line.find(':')));
        at = end + 2;
    }
    // The exact list, in order, so any header added by curl or by the client fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Accept", "Content-Length", "Content-Type"}))
        << received[0].headers;
}

TEST_F(PlatformCurlWebRequests, RequestsInFlightTogetherKeepTheirOwnReplies) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 5; ++i)
        requests.push_back(m_web->PostForm(m_server.Url("/ok"), {{"n", std::to_string(i)}}));
    auto failing = m_web->PostForm(m_server.Url("/fail"), {});
    // Five good requests and one failing, all queued before the first Poll.
    EXPECT_EQ(m_web->PendingCount(), 6);
    for (const auto& r : requests) EXPECT_FALSE(r->IsDone()) << "PostForm returns before anything is sent";

    ASSERT_TRUE(PollUntilIdle(*m_web));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(requests[i]->result, WebResult::Success);
        // The server echoes the form, so a reply delivered to the wrong request would show another
        // number.
        EXPECT_EQ(requests[i]->text, "hello n=" + std::to_string(i));
    }
    EXPECT_EQ(failing->result, WebResult::ProtocolError);
    EXPECT_EQ(m_web->PendingCount(), 0);
}

TEST_F(PlatformCurlWebRequests, DestroyingEndsRequestsStillInFlight) {
    auto held = m_web->PostForm(m_server.Url("/hold"), {{"k", "v"}});
    // Run frames until the server has the request, so the transfer really is mid-flight.
    for (int frame = 0; frame < 2000 && m_server.Requests().empty(); ++frame) {
        m_web->Poll();
        detail::WaitForWebActivity(*m_web, 10);
    }
    // The loop above also ends at its frame limit, so this confirms that the request did arrive.
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_FALSE(held->IsDone());

    // held shares ownership of the request, so its outcome can still be read after the client is
    // gone.
    m_web.reset();
    EXPECT_EQ(held->result, WebResult::ConnectionError);
    EXPECT_FALSE(held->error.empty());
}

TEST_F(PlatformCurlWebRequests, QueriesStayOutOfTheLog) {
    testing::LogCapture log;
    auto request = m_web->PostForm(m_server.Url("/fail?token=SECRET-TOKEN"), {{"key", "SECRET-FIELD"}});
    ASSERT_TRUE(PollUntilIdle(*m_web));
    EXPECT_EQ(request->result, WebResult::ProtocolError);
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].target, "/fail?token=SECRET-TOKEN") << "the query itself is sent";
    // Without at least one line, the check that no secret was logged would pass on an empty log.
    EXPECT_GE(log.Lines().size(), 1u);
    EXPECT_EQ(log.All().find("SECRET"), std::string::npos) << log.All();
    EXPECT_NE(log.All().find("/fail"), std::string::npos) << log.All();
}

}  // namespace
}  // namespace platform
