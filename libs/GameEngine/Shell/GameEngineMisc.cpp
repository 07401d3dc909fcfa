/*
 * Formats times and names for display. Times become whole hundredths, which split breaks into
 * seconds, minutes and hundredths for each format. Player names are shortened against a text
 * measurer chosen on each call, and dates are built in local time. The shared instance and any
 * installed measurer live in function-local statics, and one registered reset clears both. The
 * measurer is read and written under its own mutex.
 */
#include "GameEngineMisc.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

#include "CCFont.h"
#include "Clock.h"
#include "Log.h"
#include "Singletons.h"
#include "UTF8.h"

namespace {
Ref<GameEngineMisc>& sharedMisc() {
    static Ref<GameEngineMisc> misc;
    return misc;
}
std::mutex& measurerMutex() {
    static std::mutex m;
    return m;
}
// An empty function here means no measurer is installed.
GameEngineMisc::TextMeasurer& measurer() {
    static GameEngineMisc::TextMeasurer m;
    return m;
}

// Truncation toward zero that saturates instead of overflowing.
int truncToInt(double v) {
    // A NaN gives 0, and a value such as 3e9 gives 2147483647, where a plain conversion would be
    // undefined.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

struct TimeParts {
    int s, m, sec, cs;
};
// Division truncates toward zero, so negative times give negative parts: -150 hundredths gives s
// -1, m 0, sec -1, cs -50.
TimeParts split(int hundredths) {
    const int s = hundredths / 100;
    return TimeParts{s, s / 60, s % 60, hundredths % 100};
}

// Measures texts in one font at one size: the installed measurer, else the
// named font's own metrics (its closest installed family), else about half
// the size per character when no font can be opened.
GameEngineMisc::TextMeasurer measurerFor(const std::string& fontName, int size) {
    {
        // Only the copy is taken under the lock; the font lookup below runs unlocked.
        std::lock_guard<std::mutex> lock(measurerMutex());
        if (measurer()) return measurer();
    }
    if (Ref<CCFont> font = CCFont::fontWithName(fontName, double(size))) {
        return [font](const std::string& text, const std::string&, int) {
            return float(font->sizeWithString(text, CGSizeZero, kCCLineBreakModeClip).width);
        };
    }
    return [](const std::string& text, const std::string&, int fontSize) {
        return float(decodeUTF8(text).size()) * float(fontSize) * 0.5f;
    };
}
}  // namespace

GameEngineMisc* GameEngineMisc::Instance() {
    // A static initialiser runs once, so the reset is registered a single time.
    static bool registered = [] {
        Singletons::registerReset("GameEngineMisc", [] {
            sharedMisc() = nullptr;
            std::lock_guard<std::mutex> lock(measurerMutex());
            measurer() = nullptr;
        });
        return true;
    }();
    (void)registered;
    if (!sharedMisc()) sharedMisc() = makeRef<GameEngineMisc>();
    return sharedMisc().get();
}

void GameEngineMisc::setTextMeasurer(TextMeasurer m) {
    Instance();  // registers the reset that drops the measurer
    std::lock_guard<std::mutex> lock(measurerMutex());
    measurer() = std::move(m);
}

std::string GameEngineMisc::convertFloatToTimeString(float t) const {
    // For example, 61.5 gives 6150 hundredths: s 61, m 1, sec 1, cs 50, giving "1:01.50". The
    // format adds a leading zero to sec or cs when it is below 10.
    const TimeParts p = split(truncToInt(float(t * 100.0f)));
    if (p.s >= -59 && p.s <= 59) return stringWithFormat(p.cs > 9 ? "%d.%d" : "%d.0%d", p.sec, p.cs);
    const char* format = p.sec > 9 ? (p.cs > 9 ? "%d:%d.%d" : "%d:%d.0%d") : (p.cs > 9 ? "%d:0%d.%d" : "%d:0%d.0%d");
    return stringWithFormat(format, p.m, p.sec, p.cs);
}

std::string GameEngineMisc::convertSecondsToFixedTimeString(int seconds) const {
    // Minutes are not folded into hours: 3725 gives "62:05.00".
    return stringWithFormat("%02d:%02d.%02d", seconds / 60, seconds % 60, 0);
}

// For example, 65.25 gives 652500, then 6525 hundredths.
int GameEngineMisc::fixedHundredths(float t) { return truncToInt(float(t * 10000.0f)) / 100; }

std::string GameEngineMisc::convertTimeToFixedTimeString(float t) const {
    const TimeParts p = split(fixedHundredths(t));
    return stringWithFormat("%02d:%02d.%02d", p.m, p.sec, p.cs);
}

std::string GameEngineMisc::convertTimeToFixedTimeStringShort(float t) const {
    const TimeParts p = split(fixedHundredths(t));
    if (p.s >= -59 && p.s <= 59) return stringWithFormat(p.sec > 9 ? "%02d.%02d" : "%d.%02d", p.sec, p.cs);
    // 65.25 gives " 1:05.25" because s is 65 (at most 599), and 605.5 gives "10:05.50".
    return stringWithFormat(p.s <= 599 ? "%2d:%02d.%02d" : "%02d:%02d.%02d", p.m, p.sec, p.cs);
}

std::string GameEngineMisc::makeValidBMFontString(const std::string& text) const {
    std::string out;
    size_t units = 0;
    for (char32_t cp : decodeUTF8(text)) {
        // Characters beyond the basic plane take two UTF-16 units.
        const size_t width = cp > 0xFFFF ? 2 : 1;
        for (size_t k = 0; k < width; ++k) {
            // Stops at the limit even partway through a character, so a four-byte character at
            // unit 253 writes only one underscore.
            if (units == 254) return out;
            ++units;
            // Each unit of a character above 0x7FF becomes '_', so a four-byte character gives two
            // underscores. Characters up to 0x7FF are copied as they are.
            if (cp > 0x7FF) out += '_';
            else appendUTF8(out, cp);
        }
    }
    return out;
}

std::optional<std::string> GameEngineMisc::getShortPlayerName(const std::optional<std::string>& name,
                                                              const std::string& fontName, int fontSize,
                                                              int maxWidth, bool removeUnichars) const {
    if (!name) return std::nullopt;
    const std::string whole = removeUnichars ? makeValidBMFontString(*name) : *name;
    const GameEngineMisc::TextMeasurer measure = measurerFor(fontName, fontSize);
    const float dotsWidth = measure("...", fontName, fontSize);
    const std::vector<char32_t> chars = decodeUTF8(whole);
    // Starts from the whole name and drops one character per pass. The full length is accepted if
    // it fits the width; a shorter start is accepted only if it also leaves room for the dots.
    for (size_t length = chars.size();; --length) {
        std::string candidate;
        for (size_t i = 0; i < length; ++i) appendUTF8(candidate, chars[i]);
        // Any start below 8 characters is returned unmeasured and without dots.
        if (length < 8) return candidate;
        const float width = measure(candidate, fontName, fontSize);
        if (length == chars.size()) {
            if (width <= float(maxWidth)) return whole;
        } else if (width <= float(maxWidth) - dotsWidth) {
            return candidate + "...";
        }
    }
}

Value::Date GameEngineMisc::getDateForDaysAtHourAndMinute(int days, int hour, int minute) const {
    const std::time_t then = static_cast<std::time_t>(Clock::unixTime() + double(days) * 86400.0);
    std::tm tm{};
    // Breaks the target moment into its local calendar day before the hour and minute are
    // replaced.
    localtime_r(&then, &tm);
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 0;
    // With -1, mktime decides whether daylight saving applies. It also normalises out-of-range
    // fields, so minute 90 rolls into the next hour.
    tm.tm_isdst = -1;
    return Value::Date::fromUnix(double(std::mktime(&tm)));
}
