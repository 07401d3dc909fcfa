#pragma once
// Text helpers: race clock and summary time strings, strings the bitmap fonts
// can draw, shortened player names, and reminder dates.

#include <functional>
#include <optional>
#include <string>

#include "Ref.h"
#include "Value.h"

class GameEngineMisc : public Object {
public:
    static GameEngineMisc* Instance();

    // Width in points of a text in a font at a size. Without one installed,
    // texts are measured with the named font's metrics (its closest
    // installed family).
    using TextMeasurer = std::function<float(const std::string& text, const std::string& fontName, int fontSize)>;
    static void setTextMeasurer(TextMeasurer measurer);

    // "2.25", "1:01.50".
    std::string convertFloatToTimeString(float seconds) const;
    // "%02d:%02d.00" of whole seconds.
    std::string convertSecondsToFixedTimeString(int seconds) const;
    // "01:05.25".
    std::string convertTimeToFixedTimeString(float seconds) const;
    // "5.25", "12.50", " 1:05.25", "10:05.50".
    std::string convertTimeToFixedTimeStringShort(float seconds) const;
    // The whole hundredths the two strings above show for a time:
    // trunc(trunc(t x 10000 in float) / 100).
    static int fixedHundredths(float seconds);

    // At most 254 UTF-16 units, and every unit above 0x7FF replaced by "_".
    std::string makeValidBMFontString(const std::string& text) const;
    // The name, or its longest start that fits the width followed by "...";
    // names under 8 characters stay whole. nil for nil.
    std::optional<std::string> getShortPlayerName(const std::optional<std::string>& name, const std::string& fontName,
                                                  int fontSize, int maxWidth, bool removeUnichars) const;
    // Now plus the days, at the hour and minute of that local day, second 0.
    Value::Date getDateForDaysAtHourAndMinute(int days, int hour, int minute) const;
};
