#pragma once
// What the paged screens share (pack and track selection, the garage and the
// race summary): the scroll layer of pages, the touch lock of the click
// feedback, the screen keeping every touch so that its release comes back to
// it, the paging keys, and the scroll layer forgetting its touch when the
// screen hides. `Base` is the menu layer the screen derives from.

#include <utility>

#include "GameEngineDevice.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "GameEngineScrollLayer.h"
#include "LrClickFeedback.h"

template <class Base>
class LrPagedScreen : public Base {
public:
    void hide() override {
        if (_scrollLayer) _scrollLayer->hide();
        Base::hide();
    }

    // The buttons get the touch first; the screen keeps it in any case.
    bool ccDown(const CGPoint& point) override {
        Base::ccDown(point);
        return true;
    }

    // While the screen shows: 11/15 and 14/16 turn the page, 1 taps the
    // centred page; other keys (and every key while hidden) go to the buttons.
    bool onControllerKeyDown(int key) override {
        if (this->visible() && _scrollLayer) {
            if (_scrollLayer->selectPageForControllerKey(key)) return true;
            if (key == 1) {
                this->ccUp(GameEngineDevice::Instance()->logicalScreenCenter());
                return true;
            }
        }
        return Base::onControllerKeyDown(key);
    }

    // The click feedback on the node, then the method; nothing while the
    // screen is locked or without a node.
    void clickAnimation(CCNode* node, SEL_CallFunc method, float scale) {
        if (_touchLocked || !node) return;
        _touchLocked = true;
        LrClickFeedback::run(node, this, scale, callfunc_selector(LrPagedScreen::unlockTouch), method);
    }
    void unlockTouch() { _touchLocked = false; }
    bool touchLocked() const { return _touchLocked; }
    GameEngineScrollLayer* scrollLayer() const { return _scrollLayer.get(); }

protected:
    // Whether a released touch may tap a page now: the screen is not locked
    // and shows, and the strip allows a selection (which starts its pause
    // between selections).
    bool canTapPage() { return !_touchLocked && this->visible() && _scrollLayer && _scrollLayer->canSelect(); }

    // A layer of the description "menu" made the way containers make their
    // pages: created, given the scene, set up by `setup` and then `initLayer`.
    template <class T, class Setup>
    static Ref<T> makePage(const char* layerName, GameEngineScene* scene, Setup&& setup) {
        Ref<T> page = makeRef<T>();
        page->initFromDict("menu", layerName);
        page->setSceneDelegate(scene);
        std::forward<Setup>(setup)(*page);
        page->initLayer();
        return page;
    }
    template <class T>
    static Ref<T> makePage(const char* layerName, GameEngineScene* scene) {
        return makePage<T>(layerName, scene, [](T&) {});
    }

    Ref<GameEngineScrollLayer> _scrollLayer;
    bool _touchLocked = false;
};
