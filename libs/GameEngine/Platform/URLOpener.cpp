/*
 * Checks an address against the opener's rules and, when it passes, spawns the opener program with
 * the address as its only argument. A detached thread then waits for the program to end. The
 * game's environment is passed on unchanged.
 */
#include "URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Log.h"

extern char** environ;

namespace URLOpener {

bool isOpenableAddress(const std::string& url) {
    auto hasPrefix = [&url](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (url.size() > kMaxAddressBytes) return false;
    if (!hasPrefix("http://") && !hasPrefix("https://")) return false;
    // Refuses bytes 0x00 to 0x1F and 0x7F; bytes above 0x7F pass.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool open(const std::string& url) {
    if (!isOpenableAddress(url)) {
        VMLog("openURL: refused %s", url.c_str());
        return false;
    }
    const char* custom = std::getenv("VELMORATRIX_URL_OPENER");
    // An unset and an empty variable both fall back to the default; posix_spawnp searches PATH for
    // a bare name.
    std::string program = custom && *custom ? custom : "xdg-open";
    // The program name doubles as argv[0], and the list ends with null, as exec requires.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        VMLog("openURL: cannot start %s", program.c_str());
        return false;
    }
    // Reaped beside the game so that no finished opener lingers.
    std::thread([pid] {
        int status = 0;
        // Blocks only this thread; the status is collected and ignored.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace URLOpener
