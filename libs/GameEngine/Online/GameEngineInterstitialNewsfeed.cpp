/*
 * Runs the news feed from configuration to screen. A 5 s timer, checkDownloadTimer, rebuilds the
 * feed list from the configuration once the fetch interval has passed or the state is dirty.
 * downloadFeeds and downloadFinished then fetch the missing images one at a time, calling each
 * other until none is left, and only then clear _isDownloading. A 0.1 s timer, showTimer, picks a
 * feed through getSuitableFeed, adds a GameEngineNewsFeedLayer over the interstitial engine's
 * layer, and reveals it and turns on touch after the configured delays through one-shot ticker
 * callbacks. hide takes the layer down and saves the close time; the rotation index is saved when
 * a feed is shown.
 */
#include "GameEngineInterstitialNewsfeed.h"

#include <cmath>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCTexture2D.h"
#include "Clock.h"
#include "EngineSingleton.h"
#include "GameEngineAds.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineAnalytics.h"
#include "GameEngineDevice.h"
#include "GameEngineInterstitial.h"
#include "GameEngineMoreGamesNode.h"
#include "Log.h"

namespace {

const char* const kLog = "GameEngineInterstitialNewsfeed: ";

// Formats an optional Unix time for the log; an absent value prints as Unix time 0.
std::string mediumDate(const std::optional<double>& unixSeconds) {
    return Value::Date::fromUnix(unixSeconds.value_or(0)).iso8601();
}

}  // namespace

// Forwards the scheduler's timers to the news feed while it exists.
class GameEngineInterstitialNewsfeedTicker : public Object {
public:
    // Holds the news feed weakly; each callback does nothing once the news feed is gone.
    explicit GameEngineInterstitialNewsfeedTicker(GameEngineInterstitialNewsfeed* news) : _news(news) {}
    void download(double dt) {
        if (Ref<GameEngineInterstitialNewsfeed> n = _news.lock()) n->checkDownloadTimer(dt);
    }
    void show(double dt) {
        if (Ref<GameEngineInterstitialNewsfeed> n = _news.lock()) n->showTimer(dt);
    }
    // popup and firstClick run once: each unschedules its own selector before acting.
    void popup(double) {
        unscheduleOnce(schedule_selector(GameEngineInterstitialNewsfeedTicker::popup));
        if (Ref<GameEngineInterstitialNewsfeed> n = _news.lock()) n->makeVisible();
    }
    void firstClick(double) {
        unscheduleOnce(schedule_selector(GameEngineInterstitialNewsfeedTicker::firstClick));
        if (Ref<GameEngineInterstitialNewsfeed> n = _news.lock()) n->allowTouch();
    }

private:
    void unscheduleOnce(SEL_SCHEDULE selector) {
        CCDirector::sharedDirector()->scheduler()->unscheduleSelector(selector, this);
    }
    WeakRef<GameEngineInterstitialNewsfeed> _news;
};

GameEngineInterstitialNewsfeed* GameEngineInterstitialNewsfeed::Instance() {
    return EngineSingleton<GameEngineInterstitialNewsfeed>::instance("GameEngineInterstitialNewsfeed");
}

GameEngineInterstitialNewsfeed::GameEngineInterstitialNewsfeed() {
    _name = "Newsfeed";
    _frameworkEnabled = true;
    _nonExclusiveAlways = true;
    _fetchNewInSeconds = kDefaultFetchSeconds;
    // A damaged file is kept aside at the next save and the feed starts
    // afresh; values of the wrong type count as absent.
    _newsStorage = makeRef<GameEngineStorage>();
    _newsStorage->initWithFile(kStorageFile);
    std::optional<Value::Date> shown = _newsStorage->getDateValueForKey(kDateLastShownKey);
    // A stored date that is absent or not finite becomes 0, which hasTimePassedInterval sees as
    // long past, so the show delay counts as already passed.
    _dateLastShown = shown && std::isfinite(shown->seconds) ? shown->unixSeconds() : 0.0;
    // Zero makes the first 5 s tick see the fetch interval as passed.
    _dateLastDownload = 0.0;
    const Value* index = _newsStorage->preferences().find(kNextNewsIndexKey);
    _nextFeedIndex = 0;
    // Only an integer from 0 to INT32_MAX is taken; any other stored value keeps index 0.
    if (index && index->isInteger() && index->intValue() >= 0 && index->intValue() <= INT32_MAX)
        _nextFeedIndex = int32_t(index->intValue());
    VMLog("GameEngineInterstitialNewsfeed: Last shown date                : %s", mediumDate(_dateLastShown).c_str());
    VMLog("GameEngineInterstitialNewsfeed: Next news index                : %d", int(_nextFeedIndex));
    // The scheduler's target is this ticker, which holds the news feed only weakly.
    _ticker = Ref<Object>(makeRef<GameEngineInterstitialNewsfeedTicker>(this));
    // Without a scheduler no timer runs and _scheduler stays empty, so the destructor unschedules
    // nothing.
    if (CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler()) {
        _scheduler = scheduler;
        scheduler->scheduleSelector(schedule_selector(GameEngineInterstitialNewsfeedTicker::download), _ticker.get(),
                                    5.0, false);
        scheduler->scheduleSelector(schedule_selector(GameEngineInterstitialNewsfeedTicker::show), _ticker.get(), 0.1,
                                    false);
    }
    // Dirty makes the first configuration change or download tick try a download at once.
    _isDirty = true;
}

GameEngineInterstitialNewsfeed::~GameEngineInterstitialNewsfeed() {
    // The scheduler is held weakly, so a scheduler that is already gone is skipped.
    if (CCScheduler* scheduler = _scheduler.get()) scheduler->unscheduleAllForTarget(_ticker.get());
}

void GameEngineInterstitialNewsfeed::scheduleOnce(SEL_SCHEDULE selector, double seconds) {
    // The ticker callbacks that come through here unschedule themselves when they fire.
    if (CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler())
        scheduler->scheduleSelector(selector, _ticker.get(), 0, 0, seconds, false);
}

// Looks up "Interstitial", then "Configuration", then "Newsfeed", each key in the dictionary found
// one step before.
const Value* GameEngineInterstitialNewsfeed::configuration() const {
    return ads::dictionaryAt(
        ads::dictionaryAt(ads::dictionaryAt(GameEngineAppConfig::Instance()->appConfig(), "Interstitial"),
                          "Configuration"),
        "Newsfeed");
}

// True when no date is known or when the date plus the interval is already behind the clock. For
// example, with a last show at 1000 and an interval of 60, now 1061 gives true and now 1060 gives
// false.
bool GameEngineInterstitialNewsfeed::hasTimePassedInterval(const std::optional<double>& unixDate, double seconds) {
    return !unixDate || *unixDate + seconds < Clock::unixTime();
}

void GameEngineInterstitialNewsfeed::appConfigurationChanged() {
    // Resets to 7200 s first, so a key removed from the configuration falls back to the default.
    _fetchNewInSeconds = kDefaultFetchSeconds;
    if (GameEngineAppConfig::Instance()->appConfig())
        if (std::optional<int> every = ads::intAt(configuration(), "UpdateEverySeconds")) _fetchNewInSeconds = *every;
    // A pending refresh runs now instead of waiting for the next 5 s tick.
    if (_isDirty) checkAndDownloadNews();
}

void GameEngineInterstitialNewsfeed::checkDownloadTimer(double) {
    // Either condition starts a refresh. Dirty is set so that a try which returns early (no
    // configuration, busy, or a feed on screen) stays pending for the next tick.
    if (hasTimePassedInterval(_dateLastDownload, _fetchNewInSeconds) || _isDirty) {
        _isDirty = true;
        checkAndDownloadNews();
    }
}

void GameEngineInterstitialNewsfeed::checkAndDownloadNews() {
    // These early returns leave _isDirty set, so the refresh is tried again on the next timer
    // tick.
    if (!GameEngineAppConfig::Instance()->appConfig() || _isDownloading || _newsFeedLayer.get()) return;
    _isDirty = false;
    const Value* cfg = configuration();
    // When "Enabled" is false or "Disabled" is true, this returns without touching the download
    // date, so every later tick past the interval checks again.
    if (ads::isFalse(cfg, "Enabled")) {
        VMLog("%sNot enabled", kLog);
        return;
    }
    if (ads::isTrue(cfg, "Disabled")) {
        VMLog("%sDisabled", kLog);
        return;
    }
    // Set before fetching, so the next refresh waits the full interval even if the downloads fail.
    _dateLastDownload = Clock::unixTime();
    VMLog("%strying to download news... next download try in %d seconds", kLog, int(_fetchNewInSeconds));
    // Rebuilding makes fresh feed objects, so earlier failures are forgotten and images are
    // reloaded from the documents folder or fetched again.
    resetFeeds();
    createFeeds();
}

void GameEngineInterstitialNewsfeed::resetFeeds() {
    VMLog("%sReset all feeds", kLog);
    _feeds.clear();
}

void GameEngineInterstitialNewsfeed::createFeeds() {
    const Value* cfg = configuration();
    // Without a "Feeds" array the list stays empty and _isDownloading stays false, so nothing can
    // be shown.
    if (!ads::arrayAt(cfg, "Feeds")) return;
    // Missing delays read as 0. A show delay under 1 s turns showing off in showTimer, while zero
    // popup or first-click delays act at once.
    _showDelayInSeconds = ads::intAt(cfg, "ShowDelayInSeconds").value_or(0);
    _popupDelayMilliSeconds = ads::intAt(cfg, "PopupDelayMilliSeconds").value_or(0);
    _firstClickDelayMilliSeconds = ads::intAt(cfg, "FirstClickDelayMilliSeconds").value_or(0);
    std::vector<Ref<GameEngineInterstitialNewsfeedFeed>> built = feedsFromConfiguration(cfg);
    _feeds.insert(_feeds.end(), built.begin(), built.end());
    // Set before downloadFeeds, which clears it only when no feed is left to fetch.
    _isDownloading = true;
    downloadFeeds();
}

std::vector<Ref<GameEngineInterstitialNewsfeedFeed>> GameEngineInterstitialNewsfeed::feedsFromConfiguration(
    const Value* newsConfiguration) {
    std::vector<Ref<GameEngineInterstitialNewsfeedFeed>> out;
    const Value* feeds = ads::arrayAt(newsConfiguration, "Feeds");
    if (!feeds) return out;
    // Entries that are not dictionaries are skipped without a log line; every other skip is
    // logged.
    for (const Value& entry : feeds->asArray()) {
        if (!entry.isDictionary()) continue;
        const std::string name = ads::stringAt(&entry, "Name").value_or("");
        if (ads::isFalse(&entry, "Enabled")) {
            VMLog("%sFeed '%s' not enabled", kLog, name.c_str());
            continue;
        }
        if (ads::isTrue(&entry, "Disabled")) {
            VMLog("%sFeed '%s' is disabled", kLog, name.c_str());
            continue;
        }
        std::optional<std::string> key = ads::stringAt(&entry, "ApplicationKey");
        // appIsInstalled always answers false here, so this branch never skips.
        if (appIsInstalled(key)) {
            VMLog("%sSkip feed '%s' because application '%s' already installed", kLog, name.c_str(), key->c_str());
            continue;
        }
        std::optional<std::string> imageName = ads::stringAt(&entry, "ImageFileName");
        // A missing image name passes here; downloadFeeds later ignores such a feed.
        if (imageName && !GameEngineMoreGamesNode::isSafeImageName(*imageName)) {
            VMLog("%sSkip feed '%s' because its image name is not a plain .png, .jpg or .jpeg file name", kLog,
                  name.c_str());
            continue;
        }
        Ref<GameEngineInterstitialNewsfeedFeed> feed = makeRef<GameEngineInterstitialNewsfeedFeed>();
        feed->setName(name);
        feed->setImageLink(ads::stringAt(&entry, "Image"));
        feed->setImageName(imageName);
        feed->setIsForced(ads::isTrue(&entry, "Forced"));
        feed->setApplicationKey(key);
        if (const Value* actions = ads::arrayAt(&entry, "Actions")) {
            for (const Value& a : actions->asArray()) {
                if (!a.isDictionary()) continue;
                // An action needs a "TouchArea" that parseRect can read; without one, the action
                // is dropped but the feed is kept.
                std::optional<CGRect> area;
                if (std::optional<std::string> text = ads::stringAt(&a, "TouchArea"))
                    area = GameEngineInterstitialNewsfeedFeedAction::parseRect(*text);
                if (!area) {
                    VMLog("%sSkip an action of feed '%s' because its touch area is not {{x, y}, {width, height}}",
                          kLog, name.c_str());
                    continue;
                }
                Ref<GameEngineInterstitialNewsfeedFeedAction> action =
                    makeRef<GameEngineInterstitialNewsfeedFeedAction>();
                action->setLink(ads::stringAt(&a, "Link"));
                action->setTouchURL(ads::stringAt(&a, "TouchURL"));
                action->setCloseOnClick(ads::isTrue(&a, "CloseOnClick"));
                // Pixels of the 960 x 640 screen to points of the 480 x 320 one.
                action->setTouchArea(CGRect{CGPoint{area->origin.x * 0.5, area->origin.y * 0.5},
                                            CGSize{area->size.width * 0.5, area->size.height * 0.5}});
                // For example, a "TouchArea" of {{100, 40}, {200, 80}} is stored with origin (50,
                // 20) and size (100, 40).
                feed->actions().push_back(action);
            }
        }
        // A feed with no actions is still kept, but feedSuitable refuses to show it.
        out.push_back(feed);
    }
    return out;
}

bool GameEngineInterstitialNewsfeed::appIsInstalled(const std::optional<std::string>& applicationKey) {
    // Whether another program answers the key's address scheme cannot be
    // asked on this platform.
    (void)applicationKey;
    return false;
}

void GameEngineInterstitialNewsfeed::downloadFeeds() {
    VMLog("%sCheck to download feeds...", kLog);
    // A copy: a download may end at once and change the list.
    std::vector<Ref<GameEngineInterstitialNewsfeedFeed>> feeds = _feeds;
    // Feeds are visited in list order, and each call starts at most one download.
    for (const Ref<GameEngineInterstitialNewsfeedFeed>& feed : feeds) {
        const char* n = feed->name().c_str();
        if (appIsInstalled(feed->applicationKey())) {
            VMLog("%sIgnore feed '%s' because application '%s' already installed", kLog, n,
                  feed->applicationKey()->c_str());
            continue;
        }
        // Feeds without an image link or image name are passed over on every pass and are not
        // marked as failed.
        if (!feed->imageLink()) {
            VMLog("%sIgnore feed '%s', no image link provided", kLog, n);
            continue;
        }
        if (!feed->imageName()) {
            VMLog("%sIgnore feed '%s', no image name provided", kLog, n);
            continue;
        }
        if (feed->hasFailed()) {
            VMLog("%sIgnore feed '%s', has failed", kLog, n);
            continue;
        }
        // Another fetch is under way and its downloadFinished will call this again, so stopping
        // here keeps downloads one at a time.
        if (feed->isDownloading()) {
            VMLog("%sAborting. Feed '%s' is still downloading", kLog, n);
            return;
        }
        // The feed already has an image, for example one loaded on an earlier pass.
        if (feed->image()) continue;
        Ref<CCSprite> cached;
        // An image saved by an earlier download is reused without fetching; a file that does not
        // load as a sprite is fetched again.
        if (fileExists(AppPaths::documentPath(*feed->imageName())))
            cached = CCSprite::spriteWithFile(AppPaths::documentPath(*feed->imageName()));
        if (!cached) {
            // Returns with _isDownloading still true; downloadFinished resumes the loop.
            downloadFeed(feed.get());
            return;
        }
        VMLog("%sUse cached feed image for '%s'", kLog, n);
        feed->setImage(cached.get());
        prepareFeed(feed.get());
    }
    VMLog("%sNo feeds left to download", kLog);
    // Reached only when every feed was skipped or already has an image, which lets showTimer and
    // getSuitableFeed pick feeds.
    _isDownloading = false;
}

void GameEngineInterstitialNewsfeed::downloadFeed(GameEngineInterstitialNewsfeedFeed* feed) {
    VMLog("%sDownload feed '%s'", kLog, feed->name().c_str());
    GameEngineAnalytics::Instance()->logEventAction("Newsfeed", "Fetched", feed->name());
    feed->setIsDownloading(true);
    // Remembered weakly together with the download, so downloadFinished can tie the callback to
    // this feed.
    _feedDownload = feed;
    Ref<GameEngineDownload> download =
        GameEngineDownload::downloadFrom(*feed->imageLink(), AppPaths::documentPath(*feed->imageName()));
    _download = download.get();
    download->setDelegate(this);
    download->start();
}

void GameEngineInterstitialNewsfeed::downloadFinished(GameEngineDownload* download) {
    // Callbacks from any download other than the current one are ignored.
    if (!download || download != _download.get()) return;
    _download = nullptr;
    // A strong reference is taken before the weak one is cleared, so the feed stays alive through
    // this method.
    Ref<GameEngineInterstitialNewsfeedFeed> feed(_feedDownload.get());
    _feedDownload = nullptr;
    if (!feed) return;
    const std::string link = feed->imageLink().value_or("");
    // A download that stopped early or failed, or a file that does not load as a sprite, marks the
    // feed failed so later passes skip it.
    if (!download->isFinished() || download->hasFailed()) {
        VMLog("%sFailed to download image '%s' for feed '%s'", kLog, link.c_str(), feed->name().c_str());
        feed->setHasFailed(true);
    } else if (Ref<CCSprite> image = CCSprite::spriteWithFile(AppPaths::documentPath(*feed->imageName()))) {
        VMLog("%sGot image '%s' for feed '%s'", kLog, link.c_str(), feed->name().c_str());
        feed->setImage(image.get());
    } else {
        VMLog("%sFailed to create image '%s' for feed '%s'", kLog, link.c_str(), feed->name().c_str());
        feed->setHasFailed(true);
    }
    feed->setIsDownloading(false);
    // prepareFeed does nothing for a failed feed, which has no image; downloadFeeds then moves on
    // to the next feed.
    prepareFeed(feed.get());
    downloadFeeds();
}

void GameEngineInterstitialNewsfeed::prepareFeed(GameEngineInterstitialNewsfeedFeed* feed) {
    if (!feed || !feed->image()) return;
    CCSprite* image = feed->image();
    CCTexture2D* texture = image->texture();
    if (!texture) return;
    // The texture's size in pixels is the divisor for every scale below.
    const double w = texture->pixelsWide(), h = texture->pixelsHigh();
    if (w <= 0 || h <= 0) return;
    // By the director's window: its width in points picks the row (1024 on
    // the tablet, whose window is in pixels at scale 1), its size in pixels
    // the phone variant.
    CCDirector* director = CCDirector::sharedDirector();
    const double width = director->winSize().width;
    const double pixelsWide = director->winSizeInPixels().width, pixelsHigh = director->winSizeInPixels().height;
    // For example, a 960-pixel-wide image on a 480-point window gets scale 1 when the window is
    // 960 pixels wide and 0.5 when it is 480 pixels wide; any other pixel width keeps the scale.
    if (width == 480) {
        if (pixelsWide == 960 || pixelsWide == 480) image->setScale(float(pixelsWide / w));
    } else if (width == 568) {
        // At 568 points, a window 320 pixels high gets the 568 x 320 fit and any other window gets
        // 1136 x 640. X and Y are scaled separately, so the image is stretched to fill.
        if (pixelsHigh == 320) {
            image->setScaleX(float(568 / w));
            image->setScaleY(float(320 / h));
        } else {
            image->setScaleX(float(1136 / w));
            image->setScaleY(float(640 / h));
        }
    } else if (width == 1024) {
        image->setScaleX(float(1024 / w));
        image->setScaleY(float(768 / h));
    } else if (width == 1136) {
        image->setScaleX(float(1136 / w));
        image->setScaleY(float(640 / h));
    }
}

bool GameEngineInterstitialNewsfeed::feedSuitable(GameEngineInterstitialNewsfeedFeed* feed) const {
    // A feed can be shown only when it has a loaded image and at least one action, and is neither
    // downloading nor failed.
    if (!feed || !feed->image() || feed->actions().empty() || feed->isDownloading() || feed->hasFailed())
        return false;
    if (feed->applicationKey() && appIsInstalled(feed->applicationKey())) {
        VMLog("%sSkip feed '%s' because application '%s' already installed", kLog, feed->name().c_str(),
              feed->applicationKey()->c_str());
        return false;
    }
    return true;
}

GameEngineInterstitialNewsfeedFeed* GameEngineInterstitialNewsfeed::getForcedFeed() const {
    for (const Ref<GameEngineInterstitialNewsfeedFeed>& feed : _feeds) {
        // Only forced feeds that name a non-empty application key qualify. The first suitable one
        // in list order wins, ignoring the rotation.
        if (!feed->isForced() || !feed->applicationKey() || feed->applicationKey()->empty()) continue;
        if (appIsInstalled(feed->applicationKey())) continue;
        if (feedSuitable(feed.get())) return feed.get();
    }
    return nullptr;
}

GameEngineInterstitialNewsfeedFeed* GameEngineInterstitialNewsfeed::getSuitableFeed() const {
    // Nothing is chosen while downloads run, while a feed is on screen, or when the list is empty.
    if (_isDownloading || _newsFeedLayer.get() || _feeds.empty()) return nullptr;
    if (GameEngineInterstitialNewsfeedFeed* forced = getForcedFeed()) {
        VMLog("%sShow forced feed '%s' until app '%s' is installed", kLog, forced->name().c_str(),
              forced->applicationKey()->c_str());
        return forced;
    }
    const size_t count = _feeds.size();
    // An index past the end restarts at 0. For example, after the last of three feeds was shown,
    // the stored 3 becomes 0.
    const size_t start = _nextFeedIndex >= 0 && size_t(_nextFeedIndex) < count ? size_t(_nextFeedIndex) : 0;
    // Walks every feed once from start, wrapping around: with 3 feeds and start 2 it tries 2, then
    // 0, then 1.
    for (size_t step = 0; step < count; ++step) {
        const size_t i = (start + step) % count;
        if (feedSuitable(_feeds[i].get())) {
            VMLog("%sFound feed %d (%s), requested was %d, %d available", kLog, int(i), _feeds[i]->name().c_str(),
                  int(_nextFeedIndex), int(count));
            return _feeds[i].get();
        }
    }
    return nullptr;
}

void GameEngineInterstitialNewsfeed::showTimer(double) {
    GameEngineInterstitial* engine = GameEngineInterstitial::Instance();
    CCNode* target = engine->layer();
    // _selected, a member of the base class, must be set before anything is shown; show() itself
    // does nothing.
    if (!target || _newsFeedLayer.get() || _isDownloading || !_selected) return;
    // A show delay under 1 s never shows. Otherwise, the delay since the last show or close must
    // have passed.
    if (_showDelayInSeconds < 1 || !hasTimePassedInterval(_dateLastShown, _showDelayInSeconds)) return;
    Ref<GameEngineInterstitialNewsfeedFeed> feed(getSuitableFeed());
    if (!feed) return;

    size_t index = 0;
    while (index < _feeds.size() && _feeds[index].get() != feed.get()) ++index;
    // The next rotation starts after the shown feed and is saved at once, before the feed appears;
    // a forced feed moves the index too.
    _nextFeedIndex = int32_t(index + 1);
    _newsStorage->setValueForKeyIntValue(kNextNewsIndexKey, _nextFeedIndex);
    _newsStorage->save();
    // Changed in memory only; hide sets it again at close and saves that value.
    _dateLastShown = Clock::unixTime();

    CCSprite* image = feed->image();
    // The sprite is taken out of any earlier parent before it is added to the new layer.
    image->removeFromParentAndCleanup(true);
    image->setPosition(GameEngineDevice::Instance()->logicalScreenCenter());
    Ref<GameEngineNewsFeedLayer> layer = GameEngineNewsFeedLayer::node();
    layer->setDelegate(this);
    layer->setTargetLayer(target);
    layer->setFeed(feed.get());
    // Hidden until makeVisible runs, either right away or after the popup delay.
    layer->setVisible(false);
    GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Show", std::string("Newsfeed"));
    GameEngineAnalytics::Instance()->logEventAction("Newsfeed", "Show", feed->name());
    layer->addChild(image);
    // Placed on the interstitial engine's layer at the engine's z order.
    target->addChild(layer.get(), engine->z());
    _newsFeedLayer = layer.get();
    VMLog("%sShow feed '%s'", kLog, feed->name().c_str());

    // For example, 1500 ms waits 1.5 s through the ticker's one-shot popup.
    if (_popupDelayMilliSeconds > 0)
        scheduleOnce(schedule_selector(GameEngineInterstitialNewsfeedTicker::popup), _popupDelayMilliSeconds / 1000.0);
    else
        makeVisible();
}

void GameEngineInterstitialNewsfeed::makeVisible() {
    GameEngineNewsFeedLayer* layer = _newsFeedLayer.get();
    // The layer may have been closed before a delayed popup fired.
    if (!layer) return;
    // Other ads are kept hidden while the feed is visible; hide lifts this.
    GameEngineAds::Instance()->setForceHide(true);
    layer->setVisible(true);
    // Touches are turned on only once the first-click delay has run out.
    if (_firstClickDelayMilliSeconds > 0)
        scheduleOnce(schedule_selector(GameEngineInterstitialNewsfeedTicker::firstClick),
                     _firstClickDelayMilliSeconds / 1000.0);
    else
        allowTouch();
}

void GameEngineInterstitialNewsfeed::allowTouch() {
    // Does nothing if the layer was closed before the delayed call fired.
    if (GameEngineNewsFeedLayer* layer = _newsFeedLayer.get()) layer->setTouchAllowed(true);
}

void GameEngineInterstitialNewsfeed::hide() {
    // A strong reference keeps the layer alive while it is detached.
    Ref<GameEngineNewsFeedLayer> layer(_newsFeedLayer.get());
    if (!layer) return;
    layer->hide();
    // The show delay counts from the close, not from when the feed appeared.
    _dateLastShown = Clock::unixTime();
    if (GameEngineInterstitialNewsfeedFeed* feed = layer->feed())
        if (CCSprite* image = feed->image()) image->removeFromParentAndCleanup(true);
    layer->setFeed(nullptr);
    layer->removeFromParentAndCleanup(true);
    layer->setTargetLayer(nullptr);
    layer->setDelegate(nullptr);
    _newsFeedLayer = nullptr;
    // Only the close time is saved here; the rotation index was saved when the feed was shown.
    _newsStorage->setValueForKeyDateValue(kDateLastShownKey, Value::Date::fromUnix(*_dateLastShown));
    _newsStorage->save();
    GameEngineAds::Instance()->setForceHide(false);
}
