#pragma once
// One touch area of a news feed: where the player may tap (points of the
// 480 x 320 reference screen) and what a tap does: open a store link, call a
// tracking address, close the feed.

#include <optional>
#include <string>

#include "Geometry.h"
#include "Ref.h"

class GameEngineInterstitialNewsfeedFeedAction : public Object {
public:
    // Reads "{{x, y}, {width, height}}" (four finite numbers, the size not
    // negative); nothing for any other text.
    static std::optional<CGRect> parseRect(const std::string& text);

    const std::optional<std::string>& link() const { return _link; }
    void setLink(const std::optional<std::string>& link) { _link = link; }
    const std::optional<std::string>& touchURL() const { return _touchURL; }
    void setTouchURL(const std::optional<std::string>& url) { _touchURL = url; }
    const CGRect& touchArea() const { return _touchArea; }
    void setTouchArea(const CGRect& area) { _touchArea = area; }
    bool closeOnClick() const { return _closeOnClick; }
    void setCloseOnClick(bool close) { _closeOnClick = close; }
    // Whether the point lies in the touch area (the far edges excluded).
    bool contains(const CGPoint& point) const;

private:
    std::optional<std::string> _link;
    std::optional<std::string> _touchURL;
    CGRect _touchArea{};
    bool _closeOnClick = false;
};
