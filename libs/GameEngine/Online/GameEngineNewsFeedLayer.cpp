/*
 * Shows a news feed as a layer that takes touches and runs the action under a tap. A file-level
 * pointer holds the most recently initialized layer; init sets it, and hide or destruction clear
 * it only when it still points at that same layer, so current() and onBackKey can reach it.
 * Touches arrive from the dispatcher, are converted to logical points, then scaled per device
 * before the feed's actions are hit-tested in order. An action can play a click, log analytics,
 * open an affiliate link, start a tracking download and ask the delegate to close the layer.
 */
#include "GameEngineNewsFeedLayer.h"

#include "CCDirector.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "GameEngineAffiliate.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineAnalytics.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineDownload.h"

namespace {
// A function-local static: one slot shared by all layers, initialized on first use.
GameEngineNewsFeedLayer*& currentLayer() {
    static GameEngineNewsFeedLayer* layer = nullptr;
    return layer;
}
}  // namespace

Ref<GameEngineNewsFeedLayer> GameEngineNewsFeedLayer::node() {
    Ref<GameEngineNewsFeedLayer> layer = makeRef<GameEngineNewsFeedLayer>();
    // Fails with null when the CCLayer setup fails, so callers must check the result.
    if (!layer->init()) return nullptr;
    return layer;
}

GameEngineNewsFeedLayer::~GameEngineNewsFeedLayer() {
    // Compared first so that destroying an older layer does not forget a newer one.
    if (currentLayer() == this) currentLayer() = nullptr;
}

bool GameEngineNewsFeedLayer::init() {
    if (!CCLayer::init()) return false;
    // Touch handling is registered here, but ccDown refuses touches until setTouchAllowed(true).
    _touchAllowed = false;
    setTouchEnabled(true);
    currentLayer() = this;
    return true;
}

GameEngineNewsFeedLayer* GameEngineNewsFeedLayer::current() { return currentLayer(); }

void GameEngineNewsFeedLayer::registerWithTouchDispatcher() {
    // Registered at kTouchPriority (-300) with swallowing on, so a touch this layer claims goes to
    // no other targeted handler.
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, kTouchPriority, true);
}

bool GameEngineNewsFeedLayer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    return ccDown(GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView()));
}

bool GameEngineNewsFeedLayer::ccDown(const CGPoint& point) {
    // Returning false lets the touch go on to the layers below.
    if (!visible() || !_touchAllowed) return false;
    // _feed is weak; the strong copy keeps the feed alive for this call, and a vanished feed still
    // swallows the touch.
    Ref<GameEngineInterstitialNewsfeedFeed> feed(_feed.get());
    if (!feed) return true;
    GameEngineDevice* device = GameEngineDevice::Instance();
    CGPoint p = point;
    // Maps the point into the feed's area: on an iPad x=1024, y=768 become 960, 640; a 4-inch
    // device scales only x.
    if (device->isIPad()) {
        p.x *= 0.9375;
        p.y *= 0.8333333333333334;
    } else if (device->is4InchDevice()) {
        p.x *= 0.8450704225352113;
    }
    Ref<GameEngineInterstitialNewsfeedFeedAction> action;
    // The first action in the feed's order whose area holds the point wins.
    for (const Ref<GameEngineInterstitialNewsfeedFeedAction>& a : feed->actions())
        if (a->contains(p)) {
            action = a;
            break;
        }
    if (!action) return true;

    // The layer may be closed (and released by its screen) by the delegate.
    Ref<GameEngineNewsFeedLayer> keep(this);
    const std::string link = action->link().value_or("");
    // Empty or "noop" in any case plays only the click; exactly "silent" does nothing; any other
    // link clicks, logs two events and opens the affiliate link.
    if (link.empty() || ads::equalsNoCase(link, "noop")) {
        GameEngineAudio::Instance()->playEffect("click.wav");
    } else if (link != "silent") {
        GameEngineAudio::Instance()->playEffect("click.wav");
        GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Click", std::string("Newsfeed"));
        GameEngineAnalytics::Instance()->logEventAction("Newsfeed", "Click", feed->name());
        GameEngineAffiliate::Instance()->openAffiliateFor(link, "NEWSFEED");
    }
    // A tracking call whose answer nobody reads; one that cannot be made
    // (an empty address among them) only logs its failure.
    if (action->touchURL()) {
        Ref<GameEngineDownload> tracking = GameEngineDownload::downloadFrom(*action->touchURL(), std::nullopt);
        tracking->start();
    }
    // Closing happens only through the delegate; a delegate of another type leaves the layer open.
    if (action->closeOnClick())
        if (auto* d = dynamic_cast<GameEngineNewsFeedLayerDelegate*>(_delegate.get())) d->hideNewsFeedLayer();
    return true;
}

void GameEngineNewsFeedLayer::hide() {
    // Leaves the layer in place and visible; only current() and onBackKey stop seeing it.
    if (currentLayer() == this) currentLayer() = nullptr;
}

bool GameEngineNewsFeedLayer::onBackKey() {
    GameEngineNewsFeedLayer* layer = currentLayer();
    // On touch devices the key is left to other handlers by returning false.
    if (!layer || GameEngineDevice::Instance()->isTouchDevice()) return false;
    // Held so the layer survives the delegate closing and releasing it.
    Ref<GameEngineNewsFeedLayer> keep(layer);
    GameEngineAudio::Instance()->playEffect("click.wav");
    if (auto* d = dynamic_cast<GameEngineNewsFeedLayerDelegate*>(layer->delegate())) d->hideNewsFeedLayer();
    return true;
}
