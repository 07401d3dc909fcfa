/*
 * Reads whole files through POSIX descriptors and writes them through a temporary file that is
 * flushed and renamed over the target. Failures come back as a false or empty result plus an
 * optional one-line reason, with descriptors closed on each path out. The leftover sweep matches
 * exactly the temporary names the writer makes.
 */
#include "FileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The suffix mkstemp fills in: exactly six letters or digits.
constexpr const char* kTemporaryInfix = ".tmp-";
constexpr size_t kTemporaryRandomLength = 6;

// For base "save.plist" the name must be "save.plist.tmp-" followed by exactly six ASCII letters
// or digits. So "save.plist.tmp-a1B2c3" matches, while "save.plist.tmp-a1B2c" and
// "save.plist.tmp-a1B2c_" do not.
bool isTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = base + kTemporaryInfix;
    if (name.size() != prefix.size() + kTemporaryRandomLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
std::string errnoText(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}
}  // namespace

std::optional<Bytes> readFileBytes(const std::string& path, std::string* error, size_t maxSize) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errnoText("cannot open", path));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "not a regular file '" + path + "'");
        ::close(fd);
        return std::nullopt;
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        setError(error, "file too large '" + path + "'");
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // Reads until the size from fstat is reached, retrying on EINTR and on short reads. The result
    // is cut to the bytes actually read.
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, errnoText("cannot read", path));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;  // the file shrank while we read it
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t length, std::string* error) {
    std::string tmpl = path + kTemporaryInfix + std::string(kTemporaryRandomLength, 'X');
    // mkstemp fills in the six X's and creates the file with owner-only access, which fchmod then
    // widens to 0644. Keeping the file in the target's folder keeps the rename on one file system.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        setError(error, errnoText("cannot create temporary file for", path));
        return false;
    }
    ::fchmod(fd, 0644);
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, p + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, errnoText("cannot write", tmpl));
            ::close(fd);
            ::unlink(tmpl.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach disk before the rename, or a crash could leave the target name on an
    // empty or partial file. A failing close counts as a failure too.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        setError(error, errnoText("cannot flush", tmpl));
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        setError(error, errnoText("cannot rename over", path));
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = ".";
    auto slash = path.rfind('/');
    // "/save" gives "/", "a/b" gives "a", and a bare "b" keeps ".". A failure to open or flush the
    // folder is ignored and the write still succeeds.
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::vector<std::string> removeAtomicWriteLeftovers(const std::string& path) {
    std::vector<std::string> removed;
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in "/" has no file name, so nothing is removed.
    if (base.empty()) return removed;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return removed;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isTemporaryName(name, base)) continue;
        const std::string full = (dir == "/" ? "/" : dir + "/") + name;
        // Only plain files: a folder or a link of that name is not ours.
        struct stat st {};
        // lstat does not follow links, so a link named like a leftover is skipped. A failed unlink
        // is also skipped without a report.
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(full.c_str()) == 0) removed.push_back(full);
    }
    ::closedir(d);
    return removed;
}

// True for any existing entry, including a folder. stat follows links, so a dangling link gives
// false.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}
