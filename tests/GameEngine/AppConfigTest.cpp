/*
 * Tests GameEngineAppConfig's download of its configuration against real sockets on 127.0.0.1.
 * LocalHTTPServer serves a temporary folder, closedPort gives an address that refuses, and
 * silentServer accepts connections but never answers. Results arrive through MainThreadQueue, so
 * the tests drain it with pumpUntil and count result lines in the captured log; Clock::setManual
 * and advance drive the gap between downloads. Each test sets the base URL before the first
 * Instance() call, since pumping right after creation already yields attempts.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Clock.h"
#include "GameEngineAppConfig.h"
#include "HTTPClient.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"
#include "TaskQueue.h"
#include "TestSupport.h"

namespace {

// A small static file server on 127.0.0.1 serving a folder: one request per
// connection, 200 with the file or 404.
class LocalHTTPServer {
public:
    // Binding a zeroed address asks for any free loopback port, and getsockname reads back the one
    // chosen. On any failure the constructor returns with port 0 and no thread, which the tests
    // reject with ASSERT_GT.
    explicit LocalHTTPServer(std::string dir) : _dir(std::move(dir)) {
        _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_fd < 0 || bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(_fd, 16) != 0)
            return;
        socklen_t len = sizeof addr;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { run(); });
    }
    // Setting _stop ends run() within one 20 ms poll. The socket is closed only after the thread
    // has stopped using it.
    ~LocalHTTPServer() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
        if (_fd >= 0) close(_fd);
    }
    int port() const { return _port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    // The 20 ms poll timeout is what lets run() notice _stop. Connections are served one at a time
    // on this one thread.
    void run() {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int conn = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            serve(conn);
            close(conn);
        }
    }
    // The 2 s receive timeout keeps a client that never finishes its headers from holding the
    // thread. The request is read until the blank line or 64 KiB.
    void serve(int conn) {
        timeval timeout{2, 0};
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            ssize_t n = recv(conn, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, size_t(n));
        }
        // The path is the second word of the request line: "GET /appconfig_v1.0.plist HTTP/1.1"
        // gives "/appconfig_v1.0.plist", which is appended to the folder. Any path containing ".."
        // gets 404.
        size_t pathStart = request.find(' ') + 1;
        std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        std::optional<Bytes> body;
        if (path.find("..") == std::string::npos) body = readFileBytes(_dir + path);
        std::string head = body ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        // A 404 carries Content-Length 0, and every answer closes the connection.
        head += "Content-Length: " + std::to_string(body ? body->size() : 0) + "\r\nConnection: close\r\n\r\n";
        std::string answer = head + (body ? std::string(body->begin(), body->end()) : std::string());
        // The client may hang up early (an oversized answer): no SIGPIPE.
        for (size_t done = 0; done < answer.size();) {
            ssize_t n = send(conn, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += size_t(n);
        }
    }
    std::string _dir;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// A port on 127.0.0.1 with nothing listening.
int closedPort() {
    // Binding port 0 picks a free port, and closing at once leaves nothing listening, so a
    // connection there is refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Drains the main-thread queue until the condition holds.
template <class F>
bool pumpUntil(F done, double seconds = 60) {
    // Drains before each check, so work queued by the last drain is seen. Returns false once the
    // deadline passes, sleeping 2 ms between rounds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        MainThreadQueue::shared().drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

struct CountingObserver : Object, AppConfigurationObserver {
    int calls = 0;
    void appConfigurationChanged() override { ++calls; }
};

// Every attempt ends with one line starting with this text, so counting it counts finished
// attempts.
const char* const kResult = "GameEngineAppConfig: Downloading app configuration result:";

class AppConfigTest : public ::testing::Test {
protected:
    // Clears the environment address so each test sets its own through setBaseURL.
    void SetUp() override { unsetenv("VELMORATRIX_CONFIG_URL"); }
    void writeConfig(const Value& v) { writeText(dir.file("appconfig_v1.0.plist"), PropertyList::toXML(v)); }
    // Starts a download and waits for the given number of attempts to end.
    void downloadAndWait(size_t attempts) {
        // Waits for exactly the given number of new result lines, then checks that no attempt is
        // still running.
        size_t before = log.count(kResult);
        GameEngineAppConfig::Instance()->downloadConfiguration();
        ASSERT_TRUE(pumpUntil([&] { return log.count(kResult) >= before + attempts; })) << logText();
        EXPECT_EQ(log.count(kResult), before + attempts);
        expectNothingInFlight();
    }
    // Every attempt started has reported: a retry starts while the result
    // before it is handled, so nothing further can arrive.
    void expectNothingInFlight() {
        // Each attempt logs a start line containing "(retry count". Equal counts mean every
        // attempt that started has also reported.
        EXPECT_EQ(log.count("GameEngineAppConfig: Downloading app configuration (retry count"), log.count(kResult))
            << logText();
        EXPECT_EQ(MainThreadQueue::shared().pending(), 0u);
    }
    // The captured lines, shown when a wait fails.
    std::string logText() const {
        std::string all;
        for (const auto& line : log.lines()) all += line + "\n";
        return all;
    }
    TempDir dir;
    LogCapture log;
};

// Creating the instance with no address logs that, starts nothing and leaves no download date.
TEST_F(AppConfigTest, WithoutAnAddressNothingIsDownloaded) {
    GameEngineAppConfig* config = GameEngineAppConfig::Instance();
    EXPECT_TRUE(log.contains("GameEngineAppConfig: no configuration address set"));
    EXPECT_FALSE(log.contains("GameEngineAppConfig: Downloading app configuration"));
    EXPECT_EQ(config->appConfig(), nullptr);
    EXPECT_FALSE(config->lastDownloadDate());
    EXPECT_EQ(MainThreadQueue::shared().pending(), 0u);
}

TEST_F(AppConfigTest, OfflineMakesThreeAttemptsAndTellsNoObserver) {
    // A refused connection fails all three attempts, with retry counts 0 to 2. Observers hear
    // nothing, yet the download date is set.
    GameEngineAppConfig::setBaseURL("http://127.0.0.1:" + std::to_string(closedPort()));
    GameEngineAppConfig* config = GameEngineAppConfig::Instance();
    auto observer = makeRef<CountingObserver>();
    config->registerObserver(observer);
    ASSERT_TRUE(pumpUntil([&] { return log.count(kResult) >= 3; }));
    EXPECT_EQ(log.count(kResult), 3u);
    expectNothingInFlight();
    EXPECT_EQ(log.count("GameEngineAppConfig: Downloading app configuration result: 1 1 / 0"), 3u);
    for (const char* retry : {"(retry count 0)", "(retry count 1)", "(retry count 2)"})
        EXPECT_EQ(log.count(retry), 1u) << retry;
    EXPECT_TRUE(log.contains("GameEngineDownloader: Failed to download file"));
    EXPECT_EQ(config->appConfig(), nullptr);
    EXPECT_EQ(observer->calls, 0);
    EXPECT_TRUE(config->lastDownloadDate());

    // With no configuration loaded the next foreground entry tries at once.
    downloadAndWait(3);
    EXPECT_EQ(log.count("(retry count 0)"), 2u);
    EXPECT_FALSE(log.contains("too early"));
}

TEST_F(AppConfigTest, PublishesToObserversAndKeepsTheGapBetweenDownloads) {
    LocalHTTPServer server(dir.path());
    ASSERT_GT(server.port(), 0);
    Clock::setManual();
    // The configuration sets a 3600-second gap.
    writeConfig(Value::dictionary({{"MinimumSecondsBetweenDownloads", 3600},
                                   {"Levels", Value::dictionary({{"a.plist", Value::dictionary({{"seconds1Stars", 30}})}})}}));
    GameEngineAppConfig::setBaseURL(server.url());
    GameEngineAppConfig* config = GameEngineAppConfig::Instance();
    auto early = makeRef<CountingObserver>();
    config->registerObserver(early);
    EXPECT_EQ(early->calls, 0);
    ASSERT_TRUE(pumpUntil([&] { return config->appConfig() != nullptr; })) << logText();
    EXPECT_TRUE(log.contains("URL is '" + server.url() + "appconfig_v1.0.plist'"));
    EXPECT_TRUE(log.contains("GameEngineAppConfig: Downloaded app configuration"));
    // The observer registered before the answer arrived is told once, when it lands.
    EXPECT_EQ(early->calls, 1);
    EXPECT_EQ(config->minimumSecondsBetweenDownloads(), 3600);
    EXPECT_EQ((*config->appConfig())["Levels"]["a.plist"]["seconds1Stars"].intValue(), 30);

    // A late observer hears at once.
    auto late = makeRef<CountingObserver>();
    config->registerObserver(late);
    // With a configuration already loaded, registering calls the observer at once.
    EXPECT_EQ(late->calls, 1);

    // Ten minutes later: too early under the configured gap.
    Clock::advance(600);
    writeConfig(Value::dictionary());
    config->downloadConfiguration();
    EXPECT_TRUE(log.contains("GameEngineAppConfig: don't download, too early"));
    EXPECT_EQ(MainThreadQueue::shared().pending(), 0u);

    // An hour after the last attempt: an empty root still publishes and the
    // gap returns to 600.
    Clock::advance(3000);
    downloadAndWait(1);
    EXPECT_EQ(early->calls, 2);
    EXPECT_EQ(late->calls, 2);
    EXPECT_EQ(*config->appConfig(), Value::dictionary());
    EXPECT_EQ(config->minimumSecondsBetweenDownloads(), 600);
    Clock::advance(599);
    config->downloadConfiguration();
    EXPECT_EQ(log.count("too early"), 2u);

    // Registered twice, told twice; unregistering removes both.
    config->registerObserver(early);
    EXPECT_EQ(early->calls, 3);
    config->notifyObservers();
    EXPECT_EQ(early->calls, 5);
    config->unRegisterObserver(early);
    config->notifyObservers();
    EXPECT_EQ(early->calls, 5);
    EXPECT_EQ(late->calls, 4);
}

TEST_F(AppConfigTest, BrokenOrOversizedAnswersKeepThePreviousConfiguration) {
    LocalHTTPServer server(dir.path());
    ASSERT_GT(server.port(), 0);
    Clock::setManual();
    const Value good = Value::dictionary({{"Notification", "good"}});
    writeConfig(good);
    GameEngineAppConfig::setBaseURL(server.url());
    GameEngineAppConfig* config = GameEngineAppConfig::Instance();
    auto observer = makeRef<CountingObserver>();
    config->registerObserver(observer);
    ASSERT_TRUE(pumpUntil([&] { return config->appConfig() != nullptr; })) << logText();
    ASSERT_EQ(observer->calls, 1);

    // A plist just over the limit, so only its size is wrong.
    std::string big = PropertyList::toXML(Value::dictionary(
        {{"Notification", std::string(GameEngineAppConfig::kMaxConfigurationBytes, 'x')}}));
    struct Case {
        const char* name;
        std::string body;  // empty: no file, the server answers 404
        size_t attempts;
    };
    // Answers that arrive but do not parse to a dictionary take one attempt and keep the old
    // configuration. An oversized answer and a 404 fail the download and use all three attempts.
    const Case cases[] = {
        {"not a property list", "<?xml version=\"1.0\"?><plist><dict><key>a</key>", 1},
        {"array root", PropertyList::toXML(Value::array({1})), 1},
        {"oversized", big, 3},
        {"missing file", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first gives the "missing file" case its 404. 600 seconds matches the
        // gap of the good configuration, which has no gap key.
        std::remove(dir.file("appconfig_v1.0.plist").c_str());
        if (!c.body.empty()) writeText(dir.file("appconfig_v1.0.plist"), c.body);
        Clock::advance(600);
        downloadAndWait(c.attempts);
        ASSERT_NE(config->appConfig(), nullptr);
        EXPECT_EQ(*config->appConfig(), good);
        EXPECT_EQ(observer->calls, 1);
    }
    // Only the two parse failures log "keeping the previous one".
    EXPECT_EQ(log.count("keeping the previous one"), 2u);
    EXPECT_TRUE(log.contains("respone code: 404"));
    EXPECT_TRUE(log.contains("answer larger than 1048576 bytes"));
}

// A socket that listens but never answers; returns its descriptor.
int silentServer(int* port) {
    // Listens but never accepts. A client's connection completes into the backlog and then waits
    // for an answer that never comes. The caller closes the descriptor.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, 4);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

TEST_F(AppConfigTest, ResetStopsADownloadInFlight) {
    int port = 0;
    int fd = silentServer(&port);
    GameEngineAppConfig::setBaseURL("http://127.0.0.1:" + std::to_string(port));
    GameEngineAppConfig::Instance();
    // The request is in flight once its connection waits at the server.
    pollfd pending{fd, POLLIN, 0};
    // The listening socket becomes readable once a connection is pending, which shows the request
    // is under way.
    ASSERT_EQ(poll(&pending, 1, 30000), 1);
    auto start = std::chrono::steady_clock::now();
    // The reset must return within 5 s, and draining afterwards must show no result line.
    Singletons::resetAll();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 5.0);  // well before the request's own time limit
    MainThreadQueue::shared().drain();
    EXPECT_EQ(log.count(kResult), 0u);
    close(fd);
}

TEST(HTTPClient, GivesUpOnASilentServer) {
    int port = 0;
    int fd = silentServer(&port);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";

    auto start = std::chrono::steady_clock::now();
    // With the arguments 1024 and 1, the call must fail with an error text in under 5 s.
    HTTPClient::Response r = HTTPClient::get(url, 1024, 1);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_LT(took, 5.0);

    // Other schemes are refused.
    EXPECT_FALSE(HTTPClient::get("file:///etc/hostname", 1024, 1).ok);
    close(fd);
}

}  // namespace
