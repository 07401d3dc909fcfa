#pragma once
// A line or block of text in a bitmap font placed in a level; the label
// exists only while the node is active.

#include <string>

#include "CCLabelBMFont.h"
#include "GameEngineLandscapeNode.h"
#include "ccTypes.h"

class GameEngineLandscapeLabel : public GameEngineLandscapeNode {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    virtual bool initWithDict(const Value& dict, GameEngineLandscape* landscape);

    static const LandscapeParameterTable& labelParameters();
    const LandscapeParameterTable& parameters() const override { return labelParameters(); }

    // RRGGBB (an optional "0x" first); reading stops at the first character
    // that is not a hexadecimal digit.
    static ccColor3B colorFromHexRGB(const std::string& text);

    void onCreate() override;
    void onRemove() override;
    bool visible() const override { return true; }
    void setVisible(bool v) override;
    // The label, or null (logged) when the font cannot be loaded.
    Ref<CCLabelBMFont> createLabel();

    const std::string& path() const { return _path; }
    CCLabelBMFont* label() const { return _label.get(); }
    const std::string& text() const { return _text; }
    uint8_t opacity() const { return _opacity; }
    void setOpacity(uint8_t o) { _opacity = o; }
    ccColor3B color() const { return _color; }

private:
    std::string _path;
    Ref<CCLabelBMFont> _label;
    std::string _text;
    uint8_t _opacity = 0;
    ccColor3B _color{0, 0, 0};
};
