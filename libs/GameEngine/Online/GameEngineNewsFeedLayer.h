#pragma once
// The full-screen layer that shows one news feed over the current screen and
// takes its touches: a tap inside an action's touch area runs that action, a
// tap anywhere else is swallowed. Touches pass through until the layer is
// visible and allowed to take them.

#include "CCLayer.h"
#include "GameEngineInterstitialNewsfeedFeed.h"
#include "Ref.h"

// Who closes the feed when an action asks for it.
class GameEngineNewsFeedLayerDelegate {
public:
    virtual ~GameEngineNewsFeedLayerDelegate() = default;
    virtual void hideNewsFeedLayer() = 0;
};

class GameEngineNewsFeedLayer : public CCLayer {
public:
    static constexpr int32_t kTouchPriority = -300;

    static Ref<GameEngineNewsFeedLayer> node();
    ~GameEngineNewsFeedLayer() override;
    bool init() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    // Whether the touch at the point (logical points) is claimed.
    bool ccDown(const CGPoint& point);
    // Forgets this layer as the current one (it stays where it is).
    void hide();
    // The back key while a feed shows on a device without touch: closes it.
    static bool onBackKey();
    // The layer that currently exists, or null.
    static GameEngineNewsFeedLayer* current();

    Object* delegate() const { return _delegate.get(); }
    void setDelegate(Object* delegate) { _delegate = delegate; }
    CCNode* targetLayer() const { return _targetLayer.get(); }
    void setTargetLayer(CCNode* layer) { _targetLayer = layer; }
    GameEngineInterstitialNewsfeedFeed* feed() const { return _feed.get(); }
    void setFeed(GameEngineInterstitialNewsfeedFeed* feed) { _feed = feed; }
    bool touchAllowed() const { return _touchAllowed; }
    void setTouchAllowed(bool allowed) { _touchAllowed = allowed; }

private:
    Ref<Object> _delegate;
    // The screen holds this layer as its child: a weak link back.
    WeakRef<CCNode> _targetLayer;
    WeakRef<GameEngineInterstitialNewsfeedFeed> _feed;
    bool _touchAllowed = false;
};
