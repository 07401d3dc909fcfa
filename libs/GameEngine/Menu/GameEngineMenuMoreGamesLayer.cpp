/*
 * Builds a vertically scrolling list of more-games rows over a fully transparent colour layer,
 * with a back sprite and a header sprite. show makes a row for each enabled entry of the
 * more-games manager and keeps only rows that could attach themselves; hide detaches them again.
 * The touch and wheel handlers only record positions and flags; update turns them into the scroll
 * offset each frame, with decaying inertia after release and clamping, then relayout places the
 * header and rows. A touch that moved no more than 3 points is a tap and goes to the rows. The
 * back corner, the back key and two controller keys return to the stored back layer, or "LrMenu".
 */
#include "GameEngineMenuMoreGamesLayer.h"

#include <cmath>

#include "CCDirector.h"
#include "CCTouchDispatcher.h"
#include "GameEngineAds.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineMoreGamesManager.h"
#include "GameEngineScene.h"

GameEngineMenuLayer* GameEngineMenuMoreGamesLayer::initFromDict(const std::string& fileName, const std::string& layerName) {
    GameEngineMenuLayer::initFromDict(fileName, layerName);
    // Emptied after the base initialisation so the layer starts without rows.
    _nodeMoreGames.clear();
    _layerBackground = CCLayerColor::layerWithColor(ccColor4B{0, 0, 0, 0});
    if (_layerBackground) addChild(_layerBackground.get());
    _spriteBack = CCSprite::spriteWithFile("buttonGameEngineBack.png");
    if (_spriteBack) {
        addChild(_spriteBack.get(), 1);
        _spriteBack->setPosition(GameEngineDevice::Instance()->fixAspectRatioPositionForPointX(CGPoint{450, 7}));
    }
    _spriteHeader = CCSprite::spriteWithFile("buttonQuorvantis.png");
    if (_spriteHeader) addChild(_spriteHeader.get(), 1);
    // Fixed at 1 here, so every 140, 90 and 20 point offset is in logical points.
    _scaleFactor = 1.0f;
    return this;
}

void GameEngineMenuMoreGamesLayer::show() {
    // The early return keeps a second show from adding a second set of rows.
    if (visible()) return;
    GameEngineAds::Instance()->setForceHide(true);
    scheduleUpdate();
    _scrollOffset = 0;
    _touchDown = 0;
    _touchAdvance = 0;
    _touchEnded = false;
    for (const Ref<GameEngineMoreGamesNode>& entry : GameEngineMoreGamesManager::Instance()->gameNodes()) {
        if (!entry->enabled) continue;
        Ref<GameEngineMoreGamesRow> row = makeRef<GameEngineMoreGamesRow>(entry.get());
        // Rows whose addToLayer fails are skipped, such as entries without a store path.
        if (row->addToLayer(this)) addNode(row.get());
    }
    // Positions are set before the base show makes the layer visible.
    relayout();
    GameEngineMenuLayer::show();
}

void GameEngineMenuMoreGamesLayer::hide() {
    // Rows remove their sprites and labels and detach their downloads; the next show builds new
    // ones.
    for (const Ref<GameEngineMoreGamesRow>& row : _nodeMoreGames) row->removeFromLayer();
    _nodeMoreGames.clear();
    unscheduleUpdate();
    GameEngineAds::Instance()->setForceHide(false);
    GameEngineMenuLayer::hide();
}

void GameEngineMenuMoreGamesLayer::addNode(GameEngineMoreGamesRow* row) {
    if (row) _nodeMoreGames.emplace_back(row);
}

void GameEngineMenuMoreGamesLayer::relayout() {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const double s = _scaleFactor, height = device->logicalScreenSize().height;
    if (_spriteHeader)
        _spriteHeader->setPosition(device->fixAspectRatioPositionForPointX(CGPoint{240, height - 8 * s + _scrollOffset}));
    // Example, height 320 and s 1: header at y 312, first row at 230, then 90, -50 and so on, all
    // shifted up by the scroll offset.
    int32_t y = int32_t(height - 20 * s - 70 * s) + _scrollOffset;
    for (const Ref<GameEngineMoreGamesRow>& row : _nodeMoreGames) {
        row->setYPosition(y);
        y = int32_t(y - 140 * s);
    }
}

void GameEngineMenuMoreGamesLayer::update(double) {
    // While held, each frame adds the finger's movement since the last frame to the offset and
    // keeps that movement in _touchDiff as the fling speed.
    if (_touchDown) {
        _scrollOffset += int32_t(_touchMovePos.y - _touchDownPos.y);
        _touchDownPos = _touchMovePos;
        _touchDiff = float(_touchDownPos.y - _previousPos.y);
        _previousPos = _touchDownPos;
    } else if (_touchEnded) {
        _touchDownPos = _touchMovePos;
        const float d = float(_touchDownPos.y - _previousPos.y);
        // On release the final frame's movement replaces _touchDiff only if it goes further the
        // same way: -4 then -9 gives -9, -4 then 2 keeps -4.
        if (_touchDiff <= 0 && d < _touchDiff) _touchDiff = d;
        if (_touchDiff >= 0 && d > _touchDiff) _touchDiff = d;
        _touchAdvance = _touchDiff;
        _touchEnded = false;
    }
    if (_touchAdvance != 0) {
        // The fling shrinks by 1.2 each frame (10, 8.3, 6.9…) and stops below 0.1; the sum is
        // truncated to whole points.
        _touchAdvance /= 1.2f;
        if (_touchAdvance > -0.1f && _touchAdvance < 0.1f) _touchAdvance = 0;
        _scrollOffset = int32_t(_scrollOffset + _touchAdvance);
    }
    const double s = _scaleFactor, height = GameEngineDevice::Instance()->logicalScreenSize().height;
    // Example: 5 rows, height 320, s 1 gives 700 - 320 + 40 = 420; when the rows fit the screen
    // this is negative and the offset stays 0.
    const int32_t most = int32_t(s * 140 * double(_nodeMoreGames.size()) - height + 2 * (20 * s * s));
    if (_scrollOffset < 0 || most < 0) _scrollOffset = 0;
    else if (_scrollOffset > most) _scrollOffset = most;
    relayout();
}

void GameEngineMenuMoreGamesLayer::registerWithTouchDispatcher() {
    // Registers at priority 0 with touch swallowing on, so claimed touches are not passed to later
    // delegates.
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, 0, true);
}

bool GameEngineMenuMoreGamesLayer::ccDown(const CGPoint& point) {
    if (!visible()) return false;
    const double width = GameEngineDevice::Instance()->logicalScreenSize().width;
    // Back corner: below y 40 and right of width minus 70, e.g. x above 410 on a 480 wide screen.
    if (point.y < 40 && point.x > width / _scaleFactor - 70) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        back();
        return true;
    }
    _touchDown = 1;
    // All positions start at the touch point so the first update adds no movement; any fling is
    // stopped.
    _touchMovePos = _touchDownPos = _previousPos = _touchDownPosInitial = point;
    _touchAdvance = 0;
    _touchMoved = false;
    return true;
}

void GameEngineMenuMoreGamesLayer::ccMove(const CGPoint& point) {
    if (!visible()) return;
    _touchMovePos = point;
    // Beyond 3 points from where the touch began the gesture is a drag, and ccUp sends no tap to
    // the rows.
    if (std::hypot(point.x - _touchDownPosInitial.x, point.y - _touchDownPosInitial.y) > 3) _touchMoved = true;
}

void GameEngineMenuMoreGamesLayer::ccUp(const CGPoint& point) {
    if (!visible()) return;
    _touchMovePos = point;
    _touchDown = 0;
    _touchEnded = true;
    if (_touchMoved) return;
    // Loops over a copy of the list, so changes to it during a handler do not disturb the loop;
    // the first row that handles the tap ends it.
    for (const Ref<GameEngineMoreGamesRow>& row : std::vector<Ref<GameEngineMoreGamesRow>>(_nodeMoreGames))
        if (row->handleTouch(point)) break;
}

void GameEngineMenuMoreGamesLayer::ccWheel(float delta) {
    if (!visible()) return;
    _touchDownPos = _touchMovePos;
    _touchDown = 1;
    _touchAdvance = 0;
    // Acts as a drag: the next update moves the offset by -delta/2, e.g. delta 10 scrolls by -5,
    // and the gesture no longer counts as a tap.
    _touchMovePos.y += delta * -0.5;
    _touchMoved = true;
}

void GameEngineMenuMoreGamesLayer::back() {
    GameEngineAds::Instance()->setForceHide(false);
    backToMenu();
}

void GameEngineMenuMoreGamesLayer::backToMenu() {
    // The back layer is cleared after use, so the next return goes to "LrMenu" unless it is set
    // again.
    const std::string target = _backNavigationLayer.empty() ? std::string("LrMenu") : _backNavigationLayer;
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName(target, {layerName()});
    _backNavigationLayer.clear();
}

bool GameEngineMenuMoreGamesLayer::onBackKey() {
    if (!visible()) return false;
    back();
    return true;
}

bool GameEngineMenuMoreGamesLayer::onControllerKeyDown(int key) {
    if (visible() && (key == 9 || key == 2)) {
        back();
        return true;
    }
    return false;
}
