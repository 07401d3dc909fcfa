#pragma once
// The news feed: the engine's own cross-promotion interstitial ("Newsfeed").
// Feeds (full-screen images with touch areas) come from the configuration's
// "Interstitial"/"Configuration"/"Newsfeed", their images are fetched one at
// a time into the documents folder, and a feed is shown over the screen that
// reported the visit once the configured delay since the last feed has
// passed, rotating through the feeds (a forced feed always wins). The
// selection index and the last close time persist in "newsfeed.plist".
//
// Image file names must be plain names ([A-Za-z0-9._-], at most 64, ending
// .png, .jpg or .jpeg): a feed naming anything else is skipped, so the
// configuration can never write outside the documents folder. A touch area
// that does not read as a rectangle skips its action.

#include <cstdint>
#include <optional>
#include <vector>

#include "CCScheduler.h"
#include "GameEngineDownload.h"
#include "GameEngineInterstitialBase.h"
#include "GameEngineInterstitialNewsfeedFeed.h"
#include "GameEngineNewsFeedLayer.h"
#include "GameEngineStorage.h"

class GameEngineInterstitialNewsfeed : public GameEngineInterstitialBase,
                                       public GameEngineDownloadDelegate,
                                       public GameEngineNewsFeedLayerDelegate {
public:
    static constexpr const char* kStorageFile = "newsfeed.plist";
    static constexpr const char* kDateLastShownKey = "GameEngineNewsFeedDateLastShown";
    static constexpr const char* kNextNewsIndexKey = "GameEngineNewsFeedNextNewsIndex";
    static constexpr double kDefaultFetchSeconds = 7200.0;

    static GameEngineInterstitialNewsfeed* Instance();
    GameEngineInterstitialNewsfeed();
    ~GameEngineInterstitialNewsfeed() override;

    void appConfigurationChanged() override;
    bool interstitialAvailable() override { return true; }
    // A request only selects the feed; the show timer does the rest.
    void show() override {}
    // Closes the feed on screen.
    void hide() override;

    // Timers: every 5 s and every 0.1 s.
    void checkDownloadTimer(double dt);
    void showTimer(double dt);

    void checkAndDownloadNews();
    void resetFeeds();
    void createFeeds();
    // The feeds a news-feed configuration describes, in order, less those it
    // leaves out (not enabled, disabled, unusable image name).
    static std::vector<Ref<GameEngineInterstitialNewsfeedFeed>> feedsFromConfiguration(const Value* newsConfiguration);
    void downloadFeeds();
    void downloadFeed(GameEngineInterstitialNewsfeedFeed* feed);
    void downloadFinished(GameEngineDownload* download) override;
    void prepareFeed(GameEngineInterstitialNewsfeedFeed* feed);
    // No other application can be asked for on this platform: always NO.
    static bool appIsInstalled(const std::optional<std::string>& applicationKey);
    bool feedSuitable(GameEngineInterstitialNewsfeedFeed* feed) const;
    GameEngineInterstitialNewsfeedFeed* getForcedFeed() const;
    GameEngineInterstitialNewsfeedFeed* getSuitableFeed() const;
    void makeVisible();
    void allowTouch();
    void hideNewsFeedLayer() override { hide(); }
    static bool hasTimePassedInterval(const std::optional<double>& unixDate, double seconds);

    const std::vector<Ref<GameEngineInterstitialNewsfeedFeed>>& feeds() const { return _feeds; }
    // Dates as Unix seconds.
    const std::optional<double>& dateLastShown() const { return _dateLastShown; }
    void setDateLastShown(const std::optional<double>& date) { _dateLastShown = date; }
    const std::optional<double>& dateLastDownload() const { return _dateLastDownload; }
    void setDateLastDownload(const std::optional<double>& date) { _dateLastDownload = date; }
    int32_t nextFeedIndex() const { return _nextFeedIndex; }
    double fetchNewInSeconds() const { return _fetchNewInSeconds; }
    int32_t showDelayInSeconds() const { return _showDelayInSeconds; }
    double popupDelayMilliSeconds() const { return _popupDelayMilliSeconds; }
    double firstClickDelayMilliSeconds() const { return _firstClickDelayMilliSeconds; }
    bool isDownloading() const { return _isDownloading; }
    bool isDirty() const { return _isDirty; }
    GameEngineStorage* newsStorage() const { return _newsStorage.get(); }
    GameEngineInterstitialNewsfeedFeed* feedDownload() const { return _feedDownload.get(); }
    GameEngineNewsFeedLayer* newsFeedLayer() const { return _newsFeedLayer.get(); }

private:
    const Value* configuration() const;
    // Runs the ticker's selector once after the delay.
    void scheduleOnce(SEL_SCHEDULE selector, double seconds);

    std::vector<Ref<GameEngineInterstitialNewsfeedFeed>> _feeds;
    std::optional<double> _dateLastShown;
    std::optional<double> _dateLastDownload;
    int32_t _nextFeedIndex = 0;
    double _fetchNewInSeconds = kDefaultFetchSeconds;
    int32_t _showDelayInSeconds = 0;
    double _popupDelayMilliSeconds = 0;
    double _firstClickDelayMilliSeconds = 0;
    bool _isDownloading = false;
    bool _isDirty = false;
    Ref<GameEngineStorage> _newsStorage;
    WeakRef<GameEngineInterstitialNewsfeedFeed> _feedDownload;
    // The download keeps itself alive until it ends.
    WeakRef<GameEngineDownload> _download;
    WeakRef<GameEngineNewsFeedLayer> _newsFeedLayer;
    // The scheduler's timers run on a small ticker that holds this framework
    // weakly: the scheduler never keeps the news feed (and what it holds)
    // alive.
    Ref<Object> _ticker;
    WeakRef<CCScheduler> _scheduler;
};
