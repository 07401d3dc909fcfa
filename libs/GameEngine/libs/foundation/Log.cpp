/*
 * Formats printf-style text into std::string and sends each log line to one replaceable sink
 * guarded by a mutex. When no sink is set, the line goes to standard error with a newline.
 * LogCapture swaps in a collecting sink and puts the previous one back when destroyed.
 */
#include "Log.h"

#include <cstdio>

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

// Formats once into a 512-byte stack buffer using a copy of args, since a va_list can be walked
// only once. A longer result, say 600 characters, is formatted again from the original args into a
// string of that length. A formatting error gives an empty string.
std::string stringWithFormatV(const char* format, va_list args) {
    char stackBuf[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof stackBuf) return std::string(stackBuf, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string stringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = stringWithFormatV(format, args);
    va_end(args);
    return s;
}

void VMLogLine(const std::string& line) {
    // The sink is copied under the lock and called after releasing it, so a sink that logs or
    // replaces the sink does not deadlock.
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void VMLogV(const char* format, va_list args) { VMLogLine(stringWithFormatV(format, args)); }

void VMLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VMLogV(format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    _previous = setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.push_back(line);
    });
}

LogCapture::~LogCapture() { setLogSink(std::move(_previous)); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts lines that contain the text, not occurrences; empty text matches every line.
size_t LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(_mutex);
    size_t n = 0;
    for (const auto& l : _lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}
