/*
 * Builds a menu label from its description node. It reads the caption and font, turns escaped line
 * breaks into real ones and places the label inside the authored box by its alignment and margins.
 * It then applies colour, opacity and rotation and adds the label, hidden, to the target layer,
 * keeping its placed position as the one the layer restores on show.
 */
#include "GameEngineLabel.h"

#include "GameEngineDevice.h"
#include "GameEngineMenuLayer.h"

namespace {
int64_t intIn(const Value& dict, const std::string& key) { return dict[key].intValue(); }
}  // namespace

Ref<GameEngineLabel> GameEngineLabel::labelFromDict(const Value& dict, CCNode* target) {
    Ref<GameEngineLabel> label = makeRef<GameEngineLabel>();
    // A failed initialisation gives null, so the layer skips the node.
    return label->initFromDict(dict, target) ? label : nullptr;
}

bool GameEngineLabel::initFromDict(const Value& dict, CCNode* target) {
    if (!dict.isDictionary()) return false;
    _initialScale = 1.0f;
    const Value& captionValue = dict["caption"];
    std::string text = captionValue.isString() ? captionValue.asString() : std::string();
    // The two characters backslash and "n" break the line.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
    const Value& fontValue = dict["font"];
    // Only the file name of the font is kept, with any "-hd" removed.
    const std::string font = fontValue.isString() ? menuImageName(fontValue.asString()) : std::string();
    if (font.empty() || !initWithString(text, font)) return false;

    const double marginLeft = double(intIn(dict, "margin.left")), marginTop = double(intIn(dict, "margin.top"));
    const double marginRight = double(intIn(dict, "margin.right")), marginBottom = double(intIn(dict, "margin.bottom"));
    const int64_t alignH = intIn(dict, "align.horizontal"), alignV = intIn(dict, "align.vertical");
    const double width = double(intIn(dict, "size.x")), height = double(intIn(dict, "size.y"));
    GameEngineDevice* device = GameEngineDevice::Instance();
    // The position key follows the device: iPad, then 4-inch phone, else phone.
    const std::string p = device->isIPad() ? "positionIPad" : device->is4InchDevice() ? "positionIPhone5" : "positionIPhone";
    const double x = double(intIn(dict, p + ".x")), y = double(intIn(dict, p + ".y"));

    // The position is the centre of the box.
    CGPoint at{x, y}, anchor{0, 0.5};
    switch (alignH) {
        // Example: x 100, width 80, left margin 4 gives a left edge at 100 - 40 + 4 = 64.
        case 0: at.x = x - width / 2 + marginLeft, anchor.x = 0; break;
        case 1: anchor.x = 0.5; break;
        case 2: at.x = x + width / 2 - marginRight, anchor.x = 1; break;
        // Any other value keeps the centre x but anchors the left edge there.
        default: anchor.x = 0; break;
    }
    switch (alignV) {
        // y grows upward, so the top edge is y + height/2 less the top margin.
        case 0: at.y = y + height / 2 - marginTop, anchor.y = 1; break;
        case 2: at.y = y - height / 2 + marginBottom, anchor.y = 0; break;
        default: anchor.y = 0.5; break;  // 1, and any other value: centred
    }
    setAnchorPoint(anchor);
    setPosition(at);

    if (intIn(dict, "color.useFromFont") == 0) {
        const int64_t rgb = intIn(dict, "color");
        // The colour is packed as 0xRRGGBB; 0x336699 gives red 0x33, green 0x66, blue 0x99.
        setColor(ccc3(uint8_t((rgb >> 16) & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t(rgb & 0xFF)));
    }
    // Only the low 8 bits are used, so 300 becomes 44.
    setOpacity(uint8_t(intIn(dict, "opacity") & 0xFF));
    setRotation(float(intIn(dict, "rotation")));

    _targetLayer = target;
    if (target) target->addChild(this, 0);
    // Recorded after placement: the layer's show moves the label back here.
    _initialPosition = position();
    hide();
    return true;
}
