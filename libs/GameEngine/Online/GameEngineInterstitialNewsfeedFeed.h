/*
 * Holds one feed's settings from the configuration together with its fetch state; each setter just
 * stores its value, with no checks. The news feed fills in the settings while building its list,
 * then sets isDownloading, hasFailed and the image as fetching goes on. It reads all of these to
 * decide whether the feed can be shown. The image sprite is held by a strong reference, so it
 * outlives its removal from the screen's layer.
 */
#pragma once
// One news feed: a full-screen image promoting an application, fetched into
// the documents folder, and its touch areas.

#include <optional>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "GameEngineInterstitialNewsfeedFeedAction.h"
#include "Ref.h"

class GameEngineInterstitialNewsfeedFeed : public Object {
public:
    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::optional<std::string>& imageLink() const { return _imageLink; }
    void setImageLink(const std::optional<std::string>& link) { _imageLink = link; }
    // A plain file name in the documents folder.
    const std::optional<std::string>& imageName() const { return _imageName; }
    void setImageName(const std::optional<std::string>& name) { _imageName = name; }
    CCSprite* image() const { return _image.get(); }
    void setImage(CCSprite* image) { _image = image; }
    bool isDownloading() const { return _isDownloading; }
    // Set while the image is being fetched; downloadFeeds stops when it meets such a feed.
    void setIsDownloading(bool downloading) { _isDownloading = downloading; }
    bool hasFailed() const { return _hasFailed; }
    // Stays set on this feed object; only a rebuilt list brings a fresh feed.
    void setHasFailed(bool failed) { _hasFailed = failed; }
    bool isForced() const { return _isForced; }
    void setIsForced(bool forced) { _isForced = forced; }
    const std::optional<std::string>& applicationKey() const { return _applicationKey; }
    void setApplicationKey(const std::optional<std::string>& key) { _applicationKey = key; }
    // The non-const accessor lets callers append actions directly.
    std::vector<Ref<GameEngineInterstitialNewsfeedFeedAction>>& actions() { return _actions; }
    const std::vector<Ref<GameEngineInterstitialNewsfeedFeedAction>>& actions() const { return _actions; }

private:
    std::string _name;
    std::optional<std::string> _imageLink;
    std::optional<std::string> _imageName;
    Ref<CCSprite> _image;
    bool _isDownloading = false;
    bool _hasFailed = false;
    bool _isForced = false;
    std::optional<std::string> _applicationKey;
    std::vector<Ref<GameEngineInterstitialNewsfeedFeedAction>> _actions;
};
