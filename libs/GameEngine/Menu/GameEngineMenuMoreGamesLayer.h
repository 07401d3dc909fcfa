#pragma once
// The more-games list: one row per enabled entry of the more-games data,
// scrolled vertically by dragging with inertia after the finger lifts, the
// maker's logo above the first row and a back button at the bottom right.
// Rows are 140 points apart, the first centred 90 points below the top.

#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCSprite.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMoreGamesRow.h"

class GameEngineMenuMoreGamesLayer : public GameEngineMenuLayer {
public:
    GameEngineMenuLayer* initFromDict(const std::string& fileName, const std::string& layerName) override;
    // Adds the enabled rows anew and starts the frame updates; nothing when
    // already visible.
    void show() override;
    // Takes the rows off again.
    void hide() override;
    void update(double dt) override;
    void relayout();
    void addNode(GameEngineMoreGamesRow* row);
    void registerWithTouchDispatcher() override;
    bool ccDown(const CGPoint& point) override;
    void ccMove(const CGPoint& point) override;
    void ccUp(const CGPoint& point) override;
    void ccWheel(float delta) override;
    void back();
    void backToMenu();
    bool onBackKey() override;
    bool onControllerKeyDown(int key) override;

    CCLayerColor* layerBackground() const { return _layerBackground.get(); }
    const std::vector<Ref<GameEngineMoreGamesRow>>& nodeMoreGames() const { return _nodeMoreGames; }
    int32_t scrollOffset() const { return _scrollOffset; }
    float touchAdvance() const { return _touchAdvance; }
    const std::string& backNavigationLayer() const { return _backNavigationLayer; }
    void setBackNavigationLayer(const std::string& name) { _backNavigationLayer = name; }

private:
    std::vector<Ref<GameEngineMoreGamesRow>> _nodeMoreGames;
    int32_t _scrollOffset = 0;
    Ref<CCSprite> _spriteBack, _spriteHeader;
    Ref<CCLayerColor> _layerBackground;
    int32_t _touchDown = 0;
    CGPoint _touchDownPos{}, _touchMovePos{}, _touchDownPosInitial{}, _previousPos{};
    float _touchAdvance = 0;
    float _touchDiff = 0;
    bool _touchEnded = false;
    bool _touchMoved = false;
    float _scaleFactor = 1.0f;
    std::string _backNavigationLayer;
};
