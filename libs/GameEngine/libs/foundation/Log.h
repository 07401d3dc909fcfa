#pragma once
// The one logger. Lines are the system's own printf-style texts; by default
// they go to standard error, and tests capture them with LogCapture.

#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define VM_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VM_PRINTF(fmt, args)
#endif

// Writes one formatted log line.
void VMLog(const char* format, ...) VM_PRINTF(1, 2);
void VMLogV(const char* format, va_list args);
// Writes one line as given.
void VMLogLine(const std::string& line);

// printf into a std::string.
std::string stringWithFormat(const char* format, ...) VM_PRINTF(1, 2);
std::string stringWithFormatV(const char* format, va_list args);

using LogSink = std::function<void(const std::string&)>;
// Replaces the sink; returns the previous one. An empty sink restores stderr.
LogSink setLogSink(LogSink sink);

// Collects every log line written while it lives (thread-safe).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Whether any line contains the text.
    bool contains(const std::string& text) const;
    // Number of lines that contain the text.
    size_t count(const std::string& text) const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    LogSink _previous;
};
