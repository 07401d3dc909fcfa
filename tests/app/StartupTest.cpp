// Starts the built program headless as the game and checks its start-up:
// the log of the launch, the crash mark across a kill and a termination,
// and the test driver's screenshots and node dumps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "FileIO.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

std::vector<std::string> gameArgs(const TempDir& documents, std::vector<std::string> extra) {
    std::vector<std::string> argv{VM_PROGRAM, "--fixed-step", "--documents", documents.path()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

// Where each text first appears in the output, or npos.
std::vector<size_t> positions(const std::string& output, const std::vector<std::string>& texts) {
    std::vector<size_t> at;
    for (const std::string& t : texts) at.push_back(output.find(t));
    return at;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Startup, GameRunsThroughTheSplashIntoTheGameScene) {
    TempDir documents;
    auto r = runCommand(gameArgs(documents, {"--exit-at-scene", "ScGame", "--frames", "300"}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> order{"GameEngineBase: Using GameEngine version '1.2', appname 'Velmoratrix'",
                                         "Startup flicker code not implemented",
                                         "ads: location MainMenu"};
    std::vector<size_t> at = positions(r.output, order);
    for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << order[i] << "\n" << r.output;
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    EXPECT_EQ(r.output.find("NO URL SCHEME"), std::string::npos) << "the bundle has its URL scheme";
    // The scene shows its race layer in menu mode once.
    EXPECT_EQ(occurrences(r.output, "ads: location MainMenu"), 1u);
    EXPECT_EQ(r.output.find("showLayer: layer"), std::string::npos);
    EXPECT_NE(r.output.find("peak RSS"), std::string::npos);
    // A run that ends normally leaves no crash mark.
    EXPECT_FALSE(fileExists(documents.file("running.dat")));
    EXPECT_TRUE(fileExists(documents.file("gamedata.plist")));
}

TEST(Startup, ExitAtSceneFailsWhenTheFramesRunOut) {
    TempDir documents;
    auto r = runCommand(gameArgs(documents, {"--exit-at-scene", "ScGame", "--frames", "3"}));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("the scene ScGame was not shown within 3 frames"), std::string::npos) << r.output;
}

// A program started in the background whose output is read as it comes.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        _fd = fds[0];
    }
    ~RunningProgram() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_fd >= 0) close(_fd);
    }
    // Reads until the text appears or the output ends; false after the limit.
    bool waitFor(const std::string& text, double seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (output.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{_fd, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(_fd, buf, sizeof buf);
            if (n <= 0) return output.find(text) != std::string::npos;
            output.append(buf, size_t(n));
        }
        return true;
    }
    // Sends the signal and waits for the end; the wait status.
    int signalAndWait(int sig) {
        kill(_pid, sig);
        waitFor("\x01", 60);  // drain the output until it closes
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return status;
    }

    std::string output;

private:
    pid_t _pid = -1;
    int _fd = -1;
};

TEST(Startup, CrashMarkSurvivesAKillAndGoesWithATermination) {
    TempDir documents;
    const Bytes mark{0xFE, 0xAF, 0xAD, 0xDE};
    {
        RunningProgram game(gameArgs(documents, {}));
        ASSERT_TRUE(game.waitFor("ads: location MainMenu")) << game.output;
        int status = game.signalAndWait(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readFileBytes(documents.file("running.dat")), mark);
    }
    {
        // The next start reports the crash once and marks the run afresh.
        RunningProgram game(gameArgs(documents, {}));
        ASSERT_TRUE(game.waitFor("ads: location MainMenu")) << game.output;
        EXPECT_EQ(occurrences(game.output, "GameEngineCrashHandler: Crash start"), 1u);
        EXPECT_EQ(readFileBytes(documents.file("running.dat")), mark);
        // A termination signal ends the game cleanly: mark gone, store saved.
        int status = game.signalAndWait(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.output;
        EXPECT_FALSE(fileExists(documents.file("running.dat")));
    }
    auto r = runPython(
        "import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "v = d['ingameBackgroundMusicEnabled_Test']\n"
        "print(type(v).__name__, v)\n",
        {documents.file("gamedata.plist")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "int 0\n");
}

TEST(Startup, InputScriptTakesScreenshotsAndDumpsOfChosenFrames) {
    TempDir documents;
    const std::string script = documents.file("script.txt");
    writeText(script,
              "# splash, then the game scene\n"
              "1 dump " + documents.file("splash.txt") + "\n"
              "1 screenshot " + documents.file("splash.png") + "\n"
              "60 dump " + documents.file("game.txt") + "\n");
    auto r = runCommand(gameArgs(documents, {"--frames", "60", "--input", script}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fileExists(documents.file("splash.png")));
    std::string splash = readText(documents.file("splash.txt"));
    // The launch draws the splash as frame 1.
    EXPECT_EQ(splash.rfind("GameEngineSceneDefault \"\" box=(0.0, 0.0, 568.0, 320.0)", 0), 0u) << splash;
    EXPECT_NE(splash.find("\n  CCLayerColor \"\" box=(0.0, 0.0, 568.0, 320.0) opacity=255\n"), std::string::npos)
        << splash;
    EXPECT_NE(splash.find(" texture=gameEngineDefaultScreenPuzzle_iPhoneLandscape.png"), std::string::npos) << splash;
    std::string game = readText(documents.file("game.txt"));
    EXPECT_EQ(game.rfind("ScGame \"ScGame\" box=(0.0, 0.0, 568.0, 320.0)", 0), 0u) << game;
}

}  // namespace
