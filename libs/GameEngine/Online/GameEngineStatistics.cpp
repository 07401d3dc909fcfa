/*
 * Keeps usage statistics in storage and decides when the rating prompt may show. The constructor
 * settles the install type, install and version dates and registers for configuration changes,
 * which can decide an undecided install type and set the rating threshold. updateStatistics counts
 * starts on activation and restarts the rating cycle on a new version; updatePlayTime adds the
 * period since the last activation. showRatingAlert checks counters and dates, and the button
 * handler records the answer. The version override and rate-support flag are process-wide and
 * share one mutex.
 */
#include "GameEngineStatistics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <mutex>

#include "AppPaths.h"
#include "Clock.h"
#include "EngineSingleton.h"
#include "GameEngineAnalytics.h"
#include "GameEngineAppServices.h"
#include "GameEngineSettings.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "PropertyList.h"

namespace {
// One lock guards both the version override and the rate-support flag.
std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& versionOverride() {
    static std::optional<std::string> v;
    return v;
}
bool& rateSupported() {
    static bool supported = false;
    return supported;
}

GameEngineStorage* store() { return GameEngineStorage::Instance(); }

// A missing date gives nothing rather than zero, so callers can tell it apart.
std::optional<double> readDate(const char* key) {
    std::optional<Value::Date> d = store()->getDateValueForKey(key);
    if (!d) return std::nullopt;
    return d->unixSeconds();
}
void writeDate(const char* key, double unixSeconds) {
    store()->setValueForKeyDateValue(key, Value::Date::fromUnix(unixSeconds));
}

std::string mediumDate(std::optional<double> unixSeconds) {
    if (!unixSeconds) return "(none)";
    // Floored so fractions go to the earlier second (-0.5 becomes -1); printed in local time.
    std::time_t t = static_cast<std::time_t>(std::floor(*unixSeconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%b %e, %Y, %H:%M:%S", &tm);
    return buf;
}

// Whole seconds of a span, never negative, at most what an int32 holds.
int32_t wholeSeconds(double span) {
    // NaN or -3 give 0, 12.9 gives 12, 3e9 gives INT32_MAX.
    if (!std::isfinite(span) || span <= 0) return 0;
    return span >= double(INT32_MAX) ? INT32_MAX : int32_t(span);
}
}  // namespace

GameEngineStatistics* GameEngineStatistics::Instance() {
    return EngineSingleton<GameEngineStatistics>::instance("GameEngineStatistics");
}

// Order: test override, then the bundle's CFBundleVersion if it is a string, else kAppVersion; the
// lock is released before the file is read.
std::string GameEngineStatistics::getCurrentVersion() {
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        if (versionOverride()) return *versionOverride();
    }
    std::optional<Value> info = PropertyList::readFile(AppPaths::bundlePath("Info.plist"));
    if (info && (*info)["CFBundleVersion"].isString()) return (*info)["CFBundleVersion"].asString();
    return kAppVersion;
}

void GameEngineStatistics::setCurrentVersion(const std::optional<std::string>& version) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    versionOverride() = version;
}

void GameEngineStatistics::setRateSupported(bool supported) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    rateSupported() = supported;
}

bool GameEngineStatistics::isRateSupported() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    return rateSupported();
}

GameEngineStatistics::GameEngineStatistics() {
    GameEngineStorage* s = store();
    double now = Clock::unixTime();
    _requiredRateCounter = 10;
    // The last-played version key marks an earlier run; without it this is a first run.
    if (s->hasKey("StatisticsLastPlayedVersion")) {
        std::optional<std::string> type = s->getStringValueForKey("appFirstInstallType");
        if (!type) {
            // A version before the install type was kept: a paid install.
            s->setValueForKeyStringValue("appFirstInstallType", std::string("PAID"));
            _appFirstInstallType = 1;
            GameEngineAnalytics::Instance()->logEventAction("Install", "DeterminePurchase", std::string("Paid"));
        } else if (*type == "FREE") {
            // A stored "UNKNOWN" (or any other value) leaves the type at 0, undecided.
            _appFirstInstallType = 2;
        } else if (*type == "PAID") {
            _appFirstInstallType = 1;
        }
        _lastPlayedVersion = s->getStringValueForKey("StatisticsLastPlayedVersion").value_or("");
    } else {
        s->setValueForKeyStringValue("appFirstInstallType", std::string("UNKNOWN"));
        _lastPlayedVersion = "0.0";
        _dateInstall = now;
        writeDate("StatisticsDateInstall", now);
    }
    VMLog("GameEngineStatistics: app was installed as %s",
          _appFirstInstallType == 1 ? "PAID" : _appFirstInstallType == 2 ? "FREE" : "UNKNOWN");
    // On a first run "0.0" differs from any real version, so the version date is stamped;
    // _lastPlayedVersion itself is only moved on by updateStatistics.
    if (_lastPlayedVersion != getCurrentVersion()) {
        _dateInstallVersion = now;
        writeDate("StatisticsDateInstallVersion", now);
    }
    // Both dates are reread from storage and created if missing, so after construction neither is
    // empty.
    _dateInstall = readDate("StatisticsDateInstall");
    if (!_dateInstall) {
        _dateInstall = now;
        writeDate("StatisticsDateInstall", now);
    }
    _dateInstallVersion = readDate("StatisticsDateInstallVersion");
    if (!_dateInstallVersion) {
        _dateInstallVersion = now;
        writeDate("StatisticsDateInstallVersion", now);
    }
    _dateStart = now;
    VMLog("GameEngineStatistics: date app installed:     %s", mediumDate(_dateInstall).c_str());
    VMLog("GameEngineStatistics: date version installed: %s", mediumDate(_dateInstallVersion).c_str());
    VMLog("GameEngineStatistics: date start:             %s", mediumDate(_dateStart).c_str());
    VMLog("GameEngineStatistics: played for:             %d seconds", s->getIntValueForKey("StatisticsPlayTime"));
    GameEngineAppConfig::Instance()->registerObserver(this);
}

void GameEngineStatistics::appConfigurationChanged() {
    const Value* config = GameEngineAppConfig::Instance()->appConfig();
    if (!config) return;
    GameEngineStorage* s = store();
    std::optional<std::string> type = s->getStringValueForKey("appFirstInstallType");
    // Only a missing or UNKNOWN type is decided; once FREE or PAID it is kept. A flag that is
    // absent, or neither boolean nor number, counts as PAID.
    if (!type || *type == "UNKNOWN") {
        const Value* free = (*config)["Pricing"].find("AppIsFreeOnAppStore");
        bool isFree = free && (free->isBoolean() || free->isNumber()) && free->boolValue();
        s->setValueForKeyStringValue("appFirstInstallType", std::string(isFree ? "FREE" : "PAID"));
        _appFirstInstallType = isFree ? 2 : 1;
        VMLog("GameEngineStatistics: mark as %s install", isFree ? "FREE" : "PAID");
        GameEngineAnalytics::Instance()->logEventAction("Install", "DeterminePurchase",
                                                        std::string(isFree ? "Free" : "Paid"));
    }
    const Value* counter = (*config)["Statistics"].find("RequiredRateCounter");
    if (counter && counter->isNumber()) {
        int64_t v = counter->intValue();
        // Clamped to int range: 5000000000 becomes INT32_MAX.
        _requiredRateCounter = int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
}

void GameEngineStatistics::updateStatistics() {
    GameEngineStorage* s = store();
    double now = Clock::unixTime();
    // Resets once per new version: updateLastPlayedVersion makes later activations in the same run
    // match.
    if (_lastPlayedVersion != getCurrentVersion()) {
        // Every new version starts the rating cycle afresh.
        s->setValueForKeyIntValue("StatisticsGameStartCount", 0);
        s->setValueForKeyIntValue("StatisticsRatingSpecialCounter", 0);
        s->setValueForKeyBoolValue("StatisticsRateDeclined", false);
        s->setValueForKeyBoolValue("StatisticsRatedAlready", false);
        s->setValueForKeyDoubleValue("StatisticsRatingDate", now);
        s->setValueForKeyDoubleValue("StatisticsRatingReminderDate", 0);
        updateLastPlayedVersion();
    }
    // After a reset the per-version count starts from 0, so the first start counts as 1.
    s->addToValueForKeyAddInt("StatisticsGameStartCountOverall", 1);
    s->addToValueForKeyAddInt("StatisticsGameStartCount", 1);
    // Zero is taken as an unset rating date.
    if (s->getDoubleValueForKey("StatisticsRatingDate") == 0) s->setValueForKeyDoubleValue("StatisticsRatingDate", now);
    // Starts the period that updatePlayTime and secondsGamePlayed measure.
    _dateResume = now;
}

void GameEngineStatistics::updatePlayTime() {
    GameEngineStorage* s = store();
    // Without a resume date there is no period to add (a resign before the
    // first activation): nothing, rather than the decades since 1970.
    int32_t added = _dateResume ? wholeSeconds(Clock::unixTime() - *_dateResume) : 0;
    // A negative stored total counts as 0; summed in 64 bits, then clamped: INT32_MAX-5 plus 10
    // stores INT32_MAX.
    int64_t total = int64_t(std::max(0, s->getIntValueForKey("StatisticsPlayTime"))) + added;
    int32_t clamped = total > INT32_MAX ? INT32_MAX : int32_t(total);
    s->setValueForKeyIntValue("StatisticsPlayTime", clamped);
    // The period is counted once: the next one starts now.
    if (_dateResume) _dateResume = Clock::unixTime();
    VMLog("GameEngineStatistics: Played for %d seconds, %d in total", added, clamped);
}

// The stored total plus the unsaved current period, clamped like updatePlayTime but not written.
int32_t GameEngineStatistics::secondsGamePlayed() const {
    int64_t total = int64_t(std::max(0, store()->getIntValueForKey("StatisticsPlayTime"))) +
                    (_dateResume ? wholeSeconds(Clock::unixTime() - *_dateResume) : 0);
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

void GameEngineStatistics::incSpecialRatingCounter() {
    store()->addToValueForKeyAddInt("StatisticsRatingSpecialCounter", 1);
}

bool GameEngineStatistics::showRatingAlert() {
    GameEngineStorage* s = store();
    double now = Clock::unixTime();
    if (!isRateSupported()) return false;
    if (s->getBoolValueForKey("StatisticsRateDeclined") || s->getBoolValueForKey("StatisticsRatedAlready")) return false;
    // At or above the threshold the day and start-count checks are skipped; below it, with
    // threshold 10 and counter 3, a day since the rating date and 5 starts are needed.
    if (s->getIntValueForKey("StatisticsRatingSpecialCounter") < _requiredRateCounter) {
        if (now - s->getDoubleValueForKey("StatisticsRatingDate") < 86400.0) return false;
        if (s->getIntValueForKey("StatisticsGameStartCount") < 5) return false;
    }
    // A reminder date of 0 lets any current time pass.
    if (now - s->getDoubleValueForKey("StatisticsRatingReminderDate") < 86400.0) return false;
    // The order of the buttons matches the indexes handled in alertViewClickedButtonAtIndex.
    _ratingAlert = {kRatingMessage, "No, thanks", std::string("Rate ") + kGameName, "Remind me later"};
    VMLog("GameEngineStatistics: %s", kRatingMessage);
    return true;
}

std::string GameEngineStatistics::reviewPageURL() {
    return std::string("itms-apps://") + kStoreReviewHost +
           "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + std::to_string(kAppStoreId);
}

void GameEngineStatistics::alertViewClickedButtonAtIndex(int buttonIndex) {
    GameEngineStorage* s = store();
    // Cleared first, so the prompt counts as gone whatever the index.
    _ratingAlert.clear();
    switch (buttonIndex) {
        case 0: s->setValueForKeyBoolValue("StatisticsRateDeclined", true); break;
        case 1:
            s->setValueForKeyBoolValue("StatisticsRatedAlready", true);
            GameEngineAppServices::Instance()->openURL(reviewPageURL());
            break;
        case 2: s->setValueForKeyDoubleValue("StatisticsRatingReminderDate", Clock::unixTime()); break;
        // Any other index only dismisses; the prompt can come back.
        default: break;
    }
}

int32_t GameEngineStatistics::getGameStartCount(bool overall) const {
    return store()->getIntValueForKey(overall ? "StatisticsGameStartCountOverall" : "StatisticsGameStartCount");
}

void GameEngineStatistics::updateLastPlayedVersion() {
    _lastPlayedVersion = getCurrentVersion();
    store()->setValueForKeyStringValue("StatisticsLastPlayedVersion", _lastPlayedVersion);
}

// A missing date counts from 0, giving seconds since 1970.
double GameEngineStatistics::timeSinceAppInstall() const { return Clock::unixTime() - _dateInstall.value_or(0); }
double GameEngineStatistics::timeSinceAppVersionInstall() const {
    return Clock::unixTime() - _dateInstallVersion.value_or(0);
}
double GameEngineStatistics::timeSinceAppStart() const { return Clock::unixTime() - _dateStart.value_or(0); }
double GameEngineStatistics::timeSinceAppResume() const { return Clock::unixTime() - _dateResume.value_or(0); }
