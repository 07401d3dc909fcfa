/*
 * Builds a menu sprite from one node dictionary. It picks the image key for the running device,
 * falling back to the iPhone key, and loads the file by its bare name. It then joins the target
 * layer at the dictionary's z order, applies position, opacity, rotation and scale, records the
 * initial position and scale, and ends hidden.
 */
#include "GameEngineSprite.h"

#include "GameEngineDevice.h"

namespace {

// The last path component with every "-hd" taken out.
std::string plainImageName(const std::string& path) {
    // Keeps what follows the last '/', or the whole path when there is none.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Searches again from the start after each erase, so "ui/a-hd-hd.png" ends as "a.png".
    for (size_t at; (at = name.find("-hd")) != std::string::npos;) name.erase(at, 3);
    return name;
}

const Value* present(const Value& dict, const char* key) {
    const Value* v = dict.find(key);
    // A key whose value is null counts as absent, so the caller falls back as if it were missing.
    return v && !v->isNull() ? v : nullptr;
}

}  // namespace

Ref<GameEngineSprite> GameEngineSprite::spriteFromDict(const Value& dict, CCNode* target) {
    Ref<GameEngineSprite> s = makeRef<GameEngineSprite>();
    return s->initFromDict(dict, target) ? s : nullptr;
}

bool GameEngineSprite::initFromDict(const Value& dict, CCNode* target) {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const Value* image = nullptr;
    if (device->isIPad())
        image = present(dict, "imageIPad");
    else if (device->is4InchDevice())
        image = present(dict, "imageIPhone5");
    // The iPhone image is the fallback on every device, including an iPad or 4-inch device whose
    // own key is missing or null.
    if (!image) image = present(dict, "imageIPhone");
    if (!image || image->stringValue().empty()) return false;
    if (!initWithFile(plainImageName(image->stringValue()))) return false;

    _targetLayer = target;
    _initialZOrder = int32_t(dict["zOrder"].intValue());
    // Without a target the sprite stays unparented, but the z order is still recorded.
    if (target) target->addChild(this, _initialZOrder);

    const char* prefix = device->isIPad() ? "positionIPad" : device->is4InchDevice() ? "positionIPhone5" : "positionIPhone";
    const std::string p(prefix);
    setPosition(CGPointMake(double(dict[p + ".x"].intValue()), double(dict[p + ".y"].intValue())));
    // Only the low byte is kept, so 256 gives 0 and 300 gives 44.
    CCSprite::setOpacity(uint8_t(dict["opacity"].intValue() & 0xFF));
    setRotation(float(dict["rotation"].intValue()));
    // A missing or null scale gives 1.
    setScale(present(dict, "scale") ? dict["scale"].floatValue() : 1.0f);

    _initialPosition = position();
    _initialScale = scale();
    hide();
    return true;
}
