#pragma once
// Short banners, such as "Achievement Unlocked", that slide in over the game
// from an edge of the screen, stay for their display time and slide out
// again, one at a time from a queue. They are drawn by the director after
// the running scene (its notification node), so they show over every scene.
//
// Display modes place a banner in the screen (view coordinates, y down):
// 4 centred, 5 top, 6 bottom, 7 left, 8 right, 9 top-left, 10 top-right,
// 11 bottom-left, 12 bottom-right; it arrives from beyond its edge and rests
// 20 points inside it.

#include <cstdint>
#include <string>
#include <vector>

#include "CCAction.h"
#include "CCNode.h"
#include "GameEngineNotificationView.h"
#include "Geometry.h"

class GameEngineNotificationCenter : public Object {
public:
    static constexpr double kSlideSeconds = 0.4;
    static constexpr float kDefaultDisplayTime = 2.3f;
    static constexpr const char* kDefaultViewClass = "GameEngineNotificationView";

    static GameEngineNotificationCenter* defaultCenter();
    GameEngineNotificationCenter();
    ~GameEngineNotificationCenter() override;

    void notifyWithAchievementDescription(const GameEngineAchievementDescription& description);
    // An empty image takes the default icon.
    void notifyWithTitleMessageImageDisplayTime(const std::string& title, const std::string& message,
                                                const std::string& image, float displayTime);
    // The default icon (the given image is not used) for 2.3 s.
    void notifyWithTitleMessageImage(const std::string& title, const std::string& message, const std::string& image);
    void notifyWithTitle(const std::string& title, const std::string& message);

    // Appends the banner; the only one is shown at once.
    void queueNotification(GameEngineNotificationView* view);
    // Slides the banner in, keeps it its display time and slides it out.
    void displayNotification(GameEngineNotificationView* view);
    // Slides the banner on screen out now.
    void animateOut();

    static CGRect rectForRectWithinRectWithMode(const CGRect& rect, const CGRect& container, int64_t mode);
    CGRect startFrameForFrame(const CGRect& frame) const;
    CGRect endFrameForFrame(const CGRect& frame) const;
    // The screen's bounds.
    CGRect containerRect() const;

    // The node the director draws after the running scene.
    CCNode* overlay() const { return _overlay.get(); }
    const std::vector<Ref<GameEngineNotificationView>>& queue() const { return _queue; }
    GameEngineNotificationView* currentNotification() const { return _currentNotification; }
    bool animating() const { return _animating; }
    bool isWaiting() const { return _delayTimerActive; }

    const std::string& image() const { return _image; }
    const std::string& defaultBackgroundImage() const { return _defaultBackgroundImage; }
    int64_t viewDisplayMode() const { return _viewDisplayMode; }
    void setViewDisplayMode(int64_t mode) { _viewDisplayMode = mode; }
    const CGSize& defaultViewSize() const { return _defaultViewSize; }
    void setDefaultViewSize(const CGSize& size) { _defaultViewSize = size; }
    // The class of the banners' views, by its registered name: a
    // GameEngineNotificationView or a class derived from it.
    const std::string& viewClass() const { return _viewClass; }
    void setViewClass(const std::string& className) { _viewClass = className; }

private:
    // A banner of the view class, not yet initialised.
    Ref<GameEngineNotificationView> newView() const;
    // Where a new banner starts before the center places it.
    CGRect defaultViewFrame() const;
    void arrived();
    void startLeaving();
    void left();
    // Puts the overlay in the director when another node (or none) is there.
    void attachOverlay();

    std::vector<Ref<GameEngineNotificationView>> _queue;
    std::string _image = "gk-icon.png";
    int64_t _viewDisplayMode = 5;
    CGSize _defaultViewSize{284, 52};
    std::string _defaultBackgroundImage = "gk-notification.png";
    std::string _viewClass = kDefaultViewClass;
    bool _delayTimerActive = false;
    bool _animating = false;
    GameEngineNotificationView* _currentNotification = nullptr;
    Ref<CCNode> _overlay;
    CGRect _arrivalFrame, _departureFrame;
};
