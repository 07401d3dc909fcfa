/*
 * Builds a bitmap-font text node from a level dictionary and owns a CCLabelBMFont on the
 * landscape's layer. initWithDict reduces the font path to a bare file name, turns escaped
 * newlines into real ones, and reads the transform, opacity and colour. onCreate makes and
 * attaches the label and onRemove detaches it, so a label exists only between those two hooks.
 * setVisible passes visibility on to a live label.
 */
#include "GameEngineLandscapeLabel.h"

#include "CCLayer.h"
#include "GameEngineLandscape.h"
#include "Log.h"

Ref<GameEngineLandscapeNode> GameEngineLandscapeLabel::nodeWithDict(const Value& dict,
                                                                    GameEngineLandscape* landscape) {
    auto node = makeRef<GameEngineLandscapeLabel>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

const LandscapeParameterTable& GameEngineLandscapeLabel::labelParameters() {
    using T = GameEngineLandscapeLabel;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeNode::nodeParameters(),
        {
            {"opacity", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setOpacity(uint8_t(v.intValue() & 0xFF)); })},
        });
    return table;
}

ccColor3B GameEngineLandscapeLabel::colorFromHexRGB(const std::string& text) {
    size_t i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    uint32_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        // Each digit shifts four bits in, so "0xFF8000" gives red 255, green 128, blue 0. With
        // more than six digits only the last six count. With fewer, the value sits in the low
        // bytes, so "FF" gives blue 255.
        v = (v << 4) | uint32_t(d);
    }
    return ccColor3B{uint8_t((v >> 16) & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t(v & 0xFF)};
}

bool GameEngineLandscapeLabel::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!initWithDictType(dict, kLandscapeNodeTypeSprite, landscape)) return false;
    const Value& font = dict["fontPath"];
    if (!font.isString()) return false;
    const std::string& full = font.asString();
    const size_t slash = full.find_last_of('/');
    _path = slash == std::string::npos ? full : full.substr(slash + 1);
    // Removes every "-hd", so "fonts/title-hd.fnt" becomes "title.fnt". A name left empty makes
    // the node fail to initialise.
    for (size_t at; (at = _path.find("-hd")) != std::string::npos;) _path.erase(at, 3);
    if (_path.empty()) return false;
    const std::string raw = dict["text"].isString() ? dict["text"].asString() : std::string();
    _text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        // A backslash followed by n in the stored text becomes a newline; any other backslash is
        // kept as it is.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            _text += '\n';
            ++i;
        } else {
            _text += raw[i];
        }
    }
    setPosition({halvedInteger(dict["position.x"]), halvedInteger(dict["position.y"])});
    setSize({halvedInteger(dict["size.x"]), halvedInteger(dict["size.y"])});
    setRotation(-dict["rotation"].floatValue());
    _opacity = uint8_t(dict["opacity"].intValue() & 0xFF);
    // A missing or non-string colour leaves the label black.
    _color = dict["color"].isString() ? colorFromHexRGB(dict["color"].asString()) : ccColor3B{0, 0, 0};
    parseTags(dict);
    return true;
}

Ref<CCLabelBMFont> GameEngineLandscapeLabel::createLabel() {
    Ref<CCLabelBMFont> label = CCLabelBMFont::labelWithString(_text, _path);
    if (!label) {
        VMLog("GameEngineLandscapeLabel: Unable to load font '%s'", _path.c_str());
        return {};
    }
    label->setPosition(_position);
    label->setColor(_color);
    label->setOpacity(_opacity);
    label->setRotation(_rotation);
    return label;
}

void GameEngineLandscapeLabel::onCreate() {
    GameEngineLandscapeNode::onCreate();
    _label = createLabel();
    if (!_label) return;
    // Without a landscape or a layer, the label is still made but not attached.
    if (_landscape && _landscape->layer()) _landscape->layer()->addChild(_label.get(), _zOrder);
    _label->setVisible(_landscape ? _landscape->visible() : true);
}

void GameEngineLandscapeLabel::onRemove() {
    if (_label) {
        // The label is detached and the reference dropped before the base hook runs, so the next
        // onCreate makes a fresh label.
        _label->removeFromParentAndCleanup(true);
        _label = nullptr;
    }
    GameEngineLandscapeNode::onRemove();
}

void GameEngineLandscapeLabel::setVisible(bool v) {
    GameEngineLandscapeNode::setVisible(v);
    if (_label) _label->setVisible(v);
}
