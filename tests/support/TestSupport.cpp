/*
 * Implements the shared test helpers. A temporary folder is made with mkdtemp and removed with all
 * its content when the object dies. Commands run through fork and execvp, with standard output and
 * standard error merged into one pipe that the parent drains before it reaps the child. runPython
 * and the whole-file read and write helpers are thin wrappers over these and the standard streams.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "TestPaths.h"

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vmtest-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so tmpl holds the created folder's real name
    // afterwards; on failure the constructor throws and no object exists to clean up.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    _path = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

std::string testDataPath(const std::string& name) { return std::string(VM_TEST_DATA_DIR) + "/" + name; }

CommandResult runCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    int pipefd[2];
    if (::pipe(pipefd) != 0) return result;
    pid_t pid = ::fork();
    // Child side: both descriptor 1 and descriptor 2 become the pipe's write end, so the parent
    // reads one interleaved stream; the original pipe descriptors are closed afterwards.
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // Reached only when execvp fails; _exit ends the child without running the exit handlers
        // and stream flushes it inherited through fork.
        _exit(127);
    }
    ::close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) result.output.append(buf, size_t(n));
    ::close(pipefd[0]);
    // A pipe failure returns before this point with exitCode still -1; a child ended by a signal
    // has no exit status, so it also reports -1.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandResult runPython(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv);
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
