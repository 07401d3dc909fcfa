#pragma once
// A layer that dims the screen and shows one line of text in a bordered box
// in the middle of the screen, for waiting messages such as loading. The
// caller adds it where it should appear and removes it.

#include <string>

#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "GameEngineSprite9.h"

class GameEngineMessageView : public CCLayerColor {
public:
    static constexpr const char* kBorderImage = "gameEngineMessageBorder.png";
    static constexpr const char* kFont = "arial10w.fnt";

    // The header is not shown.
    static Ref<GameEngineMessageView> messageViewWithHeader(const std::string& header, const std::string& text);
    bool initWithHeader(const std::string& header, const std::string& text);
    ~GameEngineMessageView() override;

    // Stored only; the border keeps its stretch.
    const CGSize& size() const { return _size; }
    void setSize(const CGSize& size) { _size = size; }
    CCLabelBMFont* title() const { return _title; }
    void setTitle(CCLabelBMFont* title) { _title = title; }
    GameEngineSprite9* border() const { return _border; }
    void setBorder(GameEngineSprite9* border) { _border = border; }

private:
    // Both are children of the layer.
    GameEngineSprite9* _border = nullptr;
    CGSize _size{200, 50};
    CCLabelBMFont* _title = nullptr;
};
