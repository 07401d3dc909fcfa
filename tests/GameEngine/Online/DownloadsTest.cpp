// Downloads and store links against a local python3 HTTP server on
// 127.0.0.1, with a recorder standing in for the browser.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GameEngineAffiliate.h"
#include "GameEngineAppServices.h"
#include "GameEngineDownload.h"
#include "Log.h"
#include "OnlineTestSupport.h"
#include "URLOpener.h"

using namespace online_test;

namespace {

// tests/data/online/http_server.py, started as a child; stopped by closing
// its input.
class PythonServer {
public:
    // The constructor forks a child that runs the server script with its standard input fed from
    // the pipe `in` and its standard output sent to the pipe `out`. The parent then reads the
    // child's first output line as the port. If `pipe` fails, the port stays 0. If `fork` fails,
    // nothing is ever written, the read sees end-of-file and the port is also 0. In both cases
    // SetUp's ASSERT_GT stops the test.
    PythonServer() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        _pid = fork();
        // The child closes its copy of the input's write end. Otherwise it would hold its own
        // standard input open, and the parent's close in the destructor would never bring the
        // server end-of-file.
        if (_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::string script = testDataPath("online/http_server.py");
            // execlp looks python3 up on PATH. If it returns, the child leaves through
            // `_exit(127)` so it never goes on into the parent's test code or its exit handlers.
            execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Closing `out[1]` here leaves the child as the only writer, so the read below ends with
        // end-of-file instead of blocking if the child dies before printing a port.
        close(in[0]);
        close(out[1]);
        _input = in[1];
        char buf[32] = {0};
        size_t n = 0;
        // The loop reads one byte at a time so it stops exactly at the newline and leaves one byte
        // for the terminating zero. For example, "8123\n" leaves "8123" in `buf`, and atoi gives
        // port 8123.
        while (n < sizeof buf - 1) {
            ssize_t r = read(out[0], buf + n, 1);
            if (r <= 0 || buf[n] == '\n') break;
            ++n;
        }
        close(out[0]);
        _port = std::atoi(buf);
    }
    // Closing the input stops the server. The loop then polls every 10 ms for up to 10 s and falls
    // back to SIGKILL. Either way the child is reaped, so no zombie outlives the fixture.
    ~PythonServer() {
        if (_input >= 0) close(_input);
        if (_pid <= 0) return;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(_pid, SIGKILL);
                waitpid(_pid, &status, 0);
                break;
            }
            usleep(10000);
        }
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    int port() const { return _port; }

private:
    pid_t _pid = -1;
    int _input = -1;
    int _port = 0;
};

// `calls` counts delegate calls so the tests can check that each download answers exactly once.
// `failed` and `data` keep what the download held at that moment.
struct Listener : Object, GameEngineDownloadDelegate {
    int calls = 0;
    bool failed = false;
    std::optional<Bytes> data;
    void downloadFinished(GameEngineDownload* d) override {
        ++calls;
        failed = d->hasFailed();
        data = d->responseData();
        EXPECT_TRUE(d->isFinished());
    }
};

// An absent body becomes "(nil)", so it compares unequal to any expected text and still prints
// readably in a failure message.
std::string text(const std::optional<Bytes>& b) { return b ? std::string(b->begin(), b->end()) : std::string("(nil)"); }

// A missing file yields no lines, because the stream simply fails. The tests rely on this before
// the recorder has written anything.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DownloadsTest : public ::testing::Test {
protected:
    // The recorder script appends its first argument, verbatim, as one line to opened.txt.
    // VELMORATRIX_URL_OPENER points the engine at it, and the store address points at the local
    // server's /store path.
    void SetUp() override {
        ASSERT_GT(server.port(), 0);
        // The recorder writes each address it is asked to open.
        recorder = folders.documents.file("opener.sh");
        opened = folders.documents.file("opened.txt");
        // The path of opened.txt is single-quoted inside the script, and printf with '%s' writes
        // the address without interpreting it.
        writeText(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
        chmod(recorder.c_str(), 0755);
        setenv("VELMORATRIX_URL_OPENER", recorder.c_str(), 1);
        setenv("VELMORATRIX_STORE_ADDRESS", server.url("/store").c_str(), 1);
        unsetenv("VELMORATRIX_CONFIG_URL");
    }
    void TearDown() override {
        unsetenv("VELMORATRIX_URL_OPENER");
        unsetenv("VELMORATRIX_STORE_ADDRESS");
    }
    // A `cap` or `timeout` of 0 leaves the download's own limit in place. The fetch waits up to 30
    // s of pumping for the first delegate call, and the check right after start shows that the
    // delegate is never called from inside `start`.
    Ref<Listener> fetch(const std::string& path, const std::optional<std::string>& file, size_t cap = 0,
                        double timeout = 0) {
        Ref<Listener> listener = makeRef<Listener>();
        Ref<GameEngineDownload> d = GameEngineDownload::downloadFrom(server.url(path), file);
        if (cap) d->setMaxBytes(cap);
        if (timeout > 0) d->setTimeoutSeconds(timeout);
        d->setDelegate(listener.get());
        d->start();
        d->start();  // a download runs once: the second start changes nothing
        d = nullptr;  // the download keeps itself until it ends
        EXPECT_EQ(listener->calls, 0);
        EXPECT_TRUE(pumpUntil([&] { return listener->calls > 0; }, 30)) << path;
        return listener;
    }
    // Only the documents folder's top level is scanned. A ".part" file there would be a partly
    // written download left behind.
    bool noPartFiles() const {
        for (const auto& f : std::filesystem::directory_iterator(folders.documents.path()))
            if (f.path().extension() == ".part") return false;
        return true;
    }

    OnlineFolders folders;
    // The server is started while the fixture is constructed, before SetUp checks its port. It is
    // stopped after the log capture in reverse member order.
    PythonServer server;
    LogCapture log;
    std::string recorder, opened;
};

// The same /ok body is fetched into memory and then into a file. A 404 then fails, leaves neither
// a body nor the target file, and is logged.
TEST_F(DownloadsTest, AnswersReachTheDelegateOnceOnTheMainThread) {
    Ref<Listener> memory = fetch("/ok", std::nullopt);
    EXPECT_FALSE(memory->failed);
    EXPECT_EQ(text(memory->data), "hello world");

    const std::string file = folders.documents.file("image.png");
    Ref<Listener> toFile = fetch("/ok", file);
    EXPECT_FALSE(toFile->failed);
    std::optional<Bytes> body = readFileBytes(file);
    EXPECT_EQ(text(body), "hello world");

    const std::string missing = folders.documents.file("missing.png");
    Ref<Listener> notFound = fetch("/missing", missing);
    EXPECT_TRUE(notFound->failed);
    EXPECT_FALSE(notFound->data);
    EXPECT_FALSE(fileExists(missing));
    // The text must match the log line exactly as the download writes it.
    EXPECT_TRUE(log.contains("respone code: 404"));
    // Three extra frames give any repeated or late delegate call the chance to show up in `calls`.
    for (int i = 0; i < 3; ++i) nextFrame();
    EXPECT_EQ(memory->calls, 1);
    EXPECT_EQ(toFile->calls, 1);
    EXPECT_EQ(notFound->calls, 1);
    EXPECT_TRUE(noPartFiles());
}

TEST_F(DownloadsTest, OversizedAndStalledBodiesFailAndLeaveNoFile) {
    struct Case {
        const char* path;
        size_t cap;
        double timeout;
    };
    // Three ways to fail: /big under the default size limit, the 11-byte "hello world" under a
    // 5-byte cap, and /stall under a 1 s timeout.
    for (const Case& c : {Case{"/big", 0, 0}, Case{"/ok", 5, 0}, Case{"/stall", 0, 1.0}}) {
        SCOPED_TRACE(c.path);
        const std::string file = folders.documents.file("out.png");
        auto start = std::chrono::steady_clock::now();
        Ref<Listener> l = fetch(c.path, file, c.cap, c.timeout);
        EXPECT_TRUE(l->failed);
        EXPECT_FALSE(fileExists(file));
        EXPECT_TRUE(noPartFiles());
        // The 10 s bound shows that the stall ends through its 1 s timeout, not through the 30 s
        // pump limit in fetch.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    }
}

TEST_F(DownloadsTest, CancellingAtExitStopsRequestsInFlightWithoutAnswers) {
    Ref<Listener> listener = makeRef<Listener>();
    Ref<GameEngineDownload> d = GameEngineDownload::downloadFrom(server.url("/stall"), std::nullopt);
    d->setDelegate(listener.get());
    d->start();
    // The download must be in flight before cancelAll, otherwise the test would prove nothing
    // about stopping a running request.
    ASSERT_TRUE(pumpUntil([] { return GameEngineDownload::pendingCount() == 1; }, 5));
    auto start = std::chrono::steady_clock::now();
    GameEngineDownload::cancelAll();
    // cancelAll must return within 5 s even though /stall never answers. The three frames
    // afterwards show that no delegate call was queued for the cancelled download.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ(GameEngineDownload::pendingCount(), 0u);
    for (int i = 0; i < 3; ++i) nextFrame();
    EXPECT_EQ(listener->calls, 0);
}

TEST_F(DownloadsTest, StoreLinksFollowRedirectsByHandAndOpenOnce) {
    GameEngineAffiliate* affiliate = GameEngineAffiliate::Instance();
    std::string country = GameEngineAffiliate::getCurrentCountryCode();
    // The country code is lower-cased for the store path and falls back to "us" when empty. For
    // example, "DE" gives "/store/de".
    for (char& ch : country) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const std::string store = "/store/" + (country.empty() ? std::string("us") : country);
    // Three redirects: the address that answered the last one is opened.
    affiliate->openAffiliateFor("https://apps.example.org/us/app/game/r3", "MOREGAMES");
    // A second tap while the first runs is dropped.
    affiliate->openAffiliateFor("https://apps.example.org/us/app/game/r3", "MOREGAMES");
    // The redirect must finish before the line count is checked, so that the dropped second tap
    // cannot add a line later.
    ASSERT_TRUE(pumpUntil([&] { return !affiliate->redirectInProgress(); }));
    ASSERT_TRUE(pumpUntil([&] { return readLines(opened).size() == 1; }));
    EXPECT_EQ(readLines(opened)[0], server.url(store + "/app/game/r1"));

    // A redirect to another scheme ends the load at the last http address;
    // the other scheme never reaches the opener.
    affiliate->openAffiliateFor("app/scheme", "NEWSFEED");
    ASSERT_TRUE(pumpUntil([&] { return readLines(opened).size() == 2; }));
    std::string last = readLines(opened)[1];
    // `rfind` with position 0 is a prefix test, because the value after "at=" is not fixed here.
    EXPECT_EQ(last.rfind(server.url(store + "/app/scheme?at="), 0), 0u) << last;

    // No redirect: the plain store link for the country.
    affiliate->openAffiliateFor("app/plain", "NEWSFEED");
    ASSERT_TRUE(pumpUntil([&] { return readLines(opened).size() == 3; }));
    // "/app/plain" is exactly 10 characters, so only the end of the opened address is compared.
    EXPECT_EQ(readLines(opened)[2].substr(readLines(opened)[2].size() - 10), "/app/plain");

    // Endless redirects fail and open nothing.
    affiliate->openAffiliateFor("app/loop", "NEWSFEED");
    // After the loop stops, extra frames and a 200 ms pause give a late open the time to reach the
    // recorder before the count is checked.
    ASSERT_TRUE(pumpUntil([&] { return !affiliate->redirectInProgress(); }));
    for (int i = 0; i < 5; ++i) nextFrame();
    usleep(200000);
    EXPECT_EQ(readLines(opened).size(), 3u);

    // Only http and https addresses reach the opener.
    for (const std::string& bad : {std::string("itms-apps://apps.example.org/app/1"), std::string("file:///etc/passwd"),
                                   std::string("javascript:alert(1)"), std::string("http://example.org/\nrm"),
                                   std::string("https://"), "https://example.org/" + std::string(2100, 'a')})
        EXPECT_FALSE(GameEngineAppServices::Instance()->openURL(bad)) << bad.substr(0, 40);
    // Any shell that openURL had started would need a moment to append its line, so the pause
    // comes before the final count.
    usleep(200000);
    EXPECT_EQ(readLines(opened).size(), 3u);
}

// Both rewriting entry points must give the same result for each case. The store address is set by
// hand because this test has no fixture.
TEST(AffiliateLinks, RewritingTable) {
    setenv("VELMORATRIX_STORE_ADDRESS", "https://apps.example.org", 1);
    GameEngineAffiliate* a = GameEngineAffiliate::Instance();
    struct Case {
        const char* link;
        const char* country;
        const char* signature;
        const char* expected;
    };
    // Store links get the country in the path, an at= value, and ct= only when the signature is
    // not empty. An existing query is kept and extended with '&'. Relative links are prefixed with
    // the store address. Other hosts and a bare "app" come back unchanged.
    const Case cases[] = {
        {"https://apps.example.org/us/app/game/id42", "DE", "sig", "https://apps.example.org/de/app/game/id42?at=8pK3wz&ct=sig"},
        {"http://apps.example.org/us/app/game/id42?mt=8", "GB", "", "https://apps.example.org/gb/app/game/id42?mt=8&at=8pK3wz"},
        {"App/game/id1", "US", "s", "https://apps.example.org/us/App/game/id1?at=8pK3wz&ct=s"},
        {"https://elsewhere.example.org/x/App/game", "US", "s", "https://elsewhere.example.org/x/App/game"},
        {"https://elsewhere.example.org/x/y", "US", "s", "https://elsewhere.example.org/x/y"},
        {"app", "US", "s", "app"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a->getAffiliateLinkForPHG(c.link, c.country, c.signature), c.expected) << c.link;
        EXPECT_EQ(a->getAffiliateLinkForCountry(c.country, c.link, c.signature), c.expected) << c.link;
    }
    EXPECT_EQ(GameEngineAffiliate::getNonAffiliateLinkFor("https://x.example.org/app/g", std::string("FR")),
              "https://apps.example.org/fr/app/g");
    // The identifier is 42 characters, so the identifier plus "_" already fills the 43-character
    // limit and "MOREGAMES" is cut off entirely.
    std::string sig = GameEngineAffiliate::generateSignature(std::string("com.vlq.Velmoratrix.SomeVeryLongIdentifier"), "MOREGAMES");
    EXPECT_EQ(sig.size(), 43u);
    EXPECT_EQ(sig, std::string("com.vlq.Velmoratrix.SomeVeryLongIdentifier_MOREGAMES").substr(0, 43));
    EXPECT_EQ(GameEngineAffiliate::generateSignature(std::nullopt, "NEWSFEED"), "Unknown_NEWSFEED");
    // The address is unset so that later tests in the same process do not inherit it.
    unsetenv("VELMORATRIX_STORE_ADDRESS");
}

}  // namespace
