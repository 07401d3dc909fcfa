#pragma once
// Analytics events, kept on this device: every event is one tab-separated
// line in "analytics.log" in the documents folder (time, tracking id,
// category, action, label, value), with control characters escaped. The log
// is rotated at 1 MiB (the previous one kept as "analytics.log.1"). No user
// or device id is written.

#include <cstdint>
#include <optional>
#include <string>

#include "Ref.h"
#include "Value.h"

class GameEngineAnalytics : public Object {
public:
    static constexpr const char* kLogFile = "analytics.log";
    static constexpr size_t kRotateBytes = size_t(1) << 20;

    static GameEngineAnalytics* Instance();

    // An event of a category and an action, with an optional label and value.
    void logEventAction(const std::string& category, const std::string& action,
                        const std::optional<std::string>& label = std::nullopt,
                        const std::optional<int64_t>& value = std::nullopt);

    // The old event forms: nothing is sent, a warning is logged.
    void logEvent(const std::string& event);
    void logEvent(const std::string& event, const std::string& parameterName, const std::string& parameterValue);
    void logEvent(const std::string& event, const Value& dict);

    // The text as it is written into a field: backslash, tab, newline and
    // every other control character escaped.
    static std::string escapeField(const std::string& text);
};
