/*
 * Writes analytics events as lines appended to a local log file. logEventAction builds one
 * tab-separated line from a UTC timestamp, the tracking id and the escaped fields. If that line
 * would push the file past the size limit, it rotates the file first, then appends the line with a
 * single write. escapeField keeps every field free of tabs and newlines, so each event stays one
 * line with fixed columns. The older logEvent forms only log a warning.
 */
#include "GameEngineAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "AppPaths.h"
#include "Clock.h"
#include "EngineSingleton.h"
#include "GameEngineSettings.h"
#include "Log.h"

GameEngineAnalytics* GameEngineAnalytics::Instance() {
    return EngineSingleton<GameEngineAnalytics>::instance("GameEngineAnalytics");
}

// Backslash is escaped too, so every backslash in the output starts an escape and a reader can
// undo them. Bytes of 0x80 and above pass through unchanged. For example, a tab becomes
// backslash-t and byte 0x01 becomes backslash-x01.
std::string GameEngineAnalytics::escapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out;
}

void GameEngineAnalytics::logEventAction(const std::string& category, const std::string& action,
                                         const std::optional<std::string>& label,
                                         const std::optional<int64_t>& value) {
    // Fractions of a second are floored away and the time is formatted in UTC, so the first column
    // is whole seconds.
    std::time_t t = static_cast<std::time_t>(std::floor(Clock::unixTime()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // A missing label or value leaves an empty field between tabs, so every line keeps the same
    // six columns.
    std::string line = std::string(when) + "\t" + kAnalyticsTrackingId + "\t" + escapeField(category) + "\t" +
                       escapeField(action) + "\t" + (label ? escapeField(*label) : std::string()) + "\t" +
                       (value ? std::to_string(*value) : std::string()) + "\n";

    std::string path = AppPaths::documentPath(kLogFile);
    struct stat st{};
    // Rotation happens only when the file exists and this line would take it past the limit. For
    // example, 1048570 bytes plus a 10-byte line is 1048580, above 1048576, so the file is renamed
    // to the .1 name, replacing any older one, and the line starts a new file.
    if (::stat(path.c_str(), &st) == 0 && size_t(st.st_size) + line.size() > kRotateBytes) {
        std::string previous = path + ".1";
        if (std::rename(path.c_str(), previous.c_str()) != 0) VMLog("GameEngineAnalytics: cannot rotate '%s'", kLogFile);
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        VMLog("GameEngineAnalytics: cannot write '%s'", kLogFile);
        return;
    }
    // One write per line, so lines of concurrent writers never interleave.
    ssize_t written = ::write(fd, line.data(), line.size());
    if (written != ssize_t(line.size())) VMLog("GameEngineAnalytics: cannot write '%s'", kLogFile);
    ::close(fd);
}

void GameEngineAnalytics::logEvent(const std::string& event) {
    (void)event;
    VMLog("GameEngineAnalytics: Warning! Using deprecated logEvent");
}

void GameEngineAnalytics::logEvent(const std::string& event, const std::string& parameterName,
                                   const std::string& parameterValue) {
    (void)event;
    (void)parameterName;
    (void)parameterValue;
    VMLog("GameEngineAnalytics: Warning! Using deprecated logEvent");
}

void GameEngineAnalytics::logEvent(const std::string& event, const Value& dict) {
    (void)event;
    (void)dict;
    VMLog("GameEngineAnalytics: Warning! Using deprecated logEvent");
}
