/*
 * Builds a menu button from a dictionary: a sprite with an optional caption label, a click sound,
 * touch and controller input, and a behaviour chosen by its type. Touches reach it through
 * isPressed and controller keys through onControllerKeyDown. Both lead to performAction, which
 * plays the click and calls handlers on the target menu layer, named after the button's Name. List
 * buttons step through comma-separated entries taken from the caption, and toggles swap texture
 * and caption. A controller glyph follows the controller's connection.
 */
#include "GameEngineImageButton.h"

#include <algorithm>
#include <cctype>

#include "CCTextureCache.h"
#include "GameEngineAppServices.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineGameCenter.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineSettings.h"

namespace {

// A missing key and a null value both give null.
const Value* present(const Value& dict, const char* key) {
    const Value* v = dict.find(key);
    return v && !v->isNull() ? v : nullptr;
}

int32_t intIn(const Value& dict, const std::string& key) { return static_cast<int32_t>(dict[key].intValue()); }

std::string textIn(const Value& dict, const char* key) {
    const Value* v = present(dict, key);
    return v && v->isString() ? v->asString() : std::string();
}

// Resumes at the same index after each erase: "a-hd-hd.png" with "-hd" becomes "a.png".
void removeAll(std::string& text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// Splits 0xRRGGBB into bytes: 0xFF8000 gives (255, 128, 0).
ccColor3B colorFromInteger(int64_t rgb) {
    return ccc3(uint8_t((rgb >> 16) & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t(rgb & 0xFF));
}

}  // namespace

Ref<GameEngineImageButton> GameEngineImageButton::buttonFromDict(const Value& dict, CCNode* target) {
    Ref<GameEngineImageButton> button = makeRef<GameEngineImageButton>();
    return button->initFromDict(dict, target) ? button : nullptr;
}

// Returns false when image is missing or null, when dict is not a dictionary, or when the sprite
// cannot be set up; an empty image name gives a sprite with no texture.
bool GameEngineImageButton::initFromDict(const Value& dict, CCNode* target) {
    _initialScale = 1.0f;
    const Value* imageValue = present(dict, "image");
    if (!imageValue || !dict.isDictionary()) return false;
    const std::string image = menuImageName(imageValue->stringValue());
    if (image.empty()) {
        if (!CCSprite::init()) return false;
    } else if (!initWithFile(image)) {
        return false;
    }

    // The size is halved with integer division (101 gives 50) and is kept only without a texture;
    // otherwise the texture's content size wins.
    _size = CGSizeMake(double(intIn(dict, "size.x") / 2), double(intIn(dict, "size.y") / 2));
    if (texture())
        _size = contentSize();
    else
        setContentSize(_size);
    _imageTexture = texture();

    _targetLayer = target;
    const std::string name = textIn(dict, "Name");
    _name = name;
    // A button named "play" calls "playClicked:", "playClickedLeft:" and "playClickedRight:".
    _selectorOnTouch = name + "Clicked:";
    _selectorOnTouchLeft = name + "ClickedLeft:";
    _selectorOnTouchRight = name + "ClickedRight:";
    if (target) target->addChild(this, 0);

    _marginTL = CGPointMake(intIn(dict, "margin.left"), intIn(dict, "margin.top"));
    _marginBR = CGPointMake(intIn(dict, "margin.right"), intIn(dict, "margin.bottom"));
    // The rect holds four margins, not a rectangle: the origin keeps left and top, the size keeps
    // right and bottom, which is how checkTouchHit reads them.
    _marginHit = CGRectMake(intIn(dict, "hitMargin.left"), intIn(dict, "hitMargin.top"), intIn(dict, "hitMargin.right"),
                            intIn(dict, "hitMargin.bottom"));
    _alignH = intIn(dict, "align.horizontal");
    _alignV = intIn(dict, "align.vertical");

    const std::string audio = textIn(dict, "audioClick");
    if (!audio.empty()) _audioClickPath = audio.substr(audio.find_last_of('/') == std::string::npos ? 0 : audio.find_last_of('/') + 1);

    _caption = textIn(dict, "caption");

    const std::string font = textIn(dict, "font");
    if (!font.empty()) {
        _label = CCLabelBMFont::labelWithString(_caption, menuImageName(font));
        if (_label) {
            const double w = _size.width, h = _size.height;
            CGPoint at, anchor;
            // Alignments 0, 1 and 2 put the label at the left or top margin, the centre, or the
            // right or bottom margin, anchored on that side; other values centre it with anchor 0.
            // With width 200, alignment 2 and right margin 10, the label ends at 190.
            switch (_alignH) {
                case 0: at.x = _marginTL.x, anchor.x = 0; break;
                case 1: at.x = w / 2, anchor.x = 0.5; break;
                case 2: at.x = w - _marginBR.x, anchor.x = 1; break;
                default: at.x = w / 2, anchor.x = 0; break;
            }
            switch (_alignV) {
                case 0: at.y = h - _marginTL.y, anchor.y = 1; break;
                case 1: at.y = h / 2, anchor.y = 0.5; break;
                case 2: at.y = _marginBR.y, anchor.y = 0; break;
                default: at.y = h / 2, anchor.y = 0; break;
            }
            _label->setAnchorPoint(anchor);
            _label->setPosition(at);
            // The dictionary colour replaces the font's only when color.useFromFont is 0.
            if (intIn(dict, "color.useFromFont") == 0) _label->setColor(colorFromInteger(dict["color"].intValue()));
            _label->setOpacity(uint8_t(dict["opacity"].intValue() & 0xFF));
            addChild(_label.get());
        }
    }

    _buttonType = intIn(dict, "type");
    // An image-list button keeps the image name as the pattern that each entry fills in.
    if (_buttonType == kButtonTypeImageList) _imageListBasePath = image;
    if (_buttonType == kButtonTypeList || _buttonType == kButtonTypeImageList) {
        setListEntriesFromString(_caption);
        setSelectedEntry(0);
    } else if (_buttonType == kButtonTypeToggle) {
        std::string alternate = textIn(dict, "imageAlternate");
        removeAll(alternate, "-hd");
        if (!alternate.empty()) _imageAlternateTexture = CCTextureCache::sharedTextureCache()->addImage(alternate);
        _captionAlternate = textIn(dict, "captionAlternate");
    }

    GameEngineDevice* device = GameEngineDevice::Instance();
    const std::string p = device->isIPad() ? "positionIPad" : device->is4InchDevice() ? "positionIPhone5" : "positionIPhone";
    setPosition(CGPointMake(intIn(dict, p + ".x"), intIn(dict, p + ".y")));
    setOpacity(uint8_t(dict["opacity"].intValue() & 0xFF));
    setRotation(float(intIn(dict, "rotation")));
    const Value* scaleValue = present(dict, "scale");
    setScale(scaleValue ? scaleValue->floatValue() : 1.0f);
    _initialPosition = position();
    _initialScale = scale();

    _gameControllerButton = intIn(dict, "controllerButton");
    _gameControllerButtonOffset = CGPointMake(intIn(dict, "controllerOffset.x"), intIn(dict, "controllerOffset.y"));
    const Value* controllerScale = present(dict, "controllerScale");
    _gameControllerButtonScale = controllerScale ? controllerScale->floatValue() : 0.0f;
    _gameControllerAlignH = intIn(dict, "controllerAlign.horizontal");
    _gameControllerAlignV = intIn(dict, "controllerAlign.vertical");
    _gameControllerOpacity = intIn(dict, "controllerOpacity");

    // The button starts hidden, its glyph hidden with it; show() brings both up.
    showGameControllerButton();
    hide();
    return true;
}

void GameEngineImageButton::setName(const std::string& name) { _name = name; }

bool GameEngineImageButton::isPressed(const CGPoint& point) {
    // A hit returns true even without a target, when performAction does nothing.
    if (_disabled || !visible() || !checkTouchHit(point)) return false;
    if (_targetLayer) _lastTouch = point;
    performAction(0, point);
    return true;
}

// The hit area is the image grown by the margins, and it includes the left and lower borders but
// not the right and upper ones. For size 100 by 50, margins of 10 left and right and 5 top and
// bottom take x from -10 to below 110 and y from -5 to below 55.
bool GameEngineImageButton::checkTouchHit(const CGPoint& point) {
    const CGPoint local = convertToNodeSpace(point);
    const double left = _marginHit.origin.x, top = _marginHit.origin.y;
    const double right = _marginHit.size.width, bottom = _marginHit.size.height;
    const CGRect area = CGRectMake(-left, -bottom, _size.width + left + right, _size.height + bottom + top);
    return local.x >= area.origin.x && local.x < area.origin.x + area.size.width && local.y >= area.origin.y &&
           local.y < area.origin.y + area.size.height;
}

bool GameEngineImageButton::callHandler(const std::string& selector) {
    auto* layer = dynamic_cast<GameEngineMenuLayer*>(_targetLayer.get());
    return layer && layer->performHandler(selector, this);
}

void GameEngineImageButton::performAction(int keycode, const CGPoint& point) {
    CCNode* target = _targetLayer.get();
    if (!target) return;
    _lastTouch = point;
    // Keeps the button referenced until this call returns, whatever the handlers do.
    Ref<GameEngineImageButton> hold(this);
    auto* layer = dynamic_cast<GameEngineMenuLayer*>(target);
    switch (_buttonType) {
        // A toggle flips its state, which swaps texture and caption, and then acts as a push
        // button that clicks only when the layer has the handler.
        case kButtonTypeToggle:
            setToggled(!_toggled);
            [[fallthrough]];
        case kButtonTypePush:
            if (layer && layer->implementsHandler(_selectorOnTouch)) {
                playClickAudio();
                callHandler(_selectorOnTouch);
            }
            break;
        case kButtonTypeLeaderboards:
            playClickAudio();
            GameEngineGameCenter::Instance()->showLeaderboards();
            break;
        case kButtonTypeAchievements:
            playClickAudio();
            GameEngineGameCenter::Instance()->showAchievements();
            break;
        case kButtonTypeList: {
            // List buttons answer touches only; a controller key returns here silently.
            if (keycode != 0) return;
            playClickAudio();
            // The thirds are measured from the position, the anchor taken as
            // the centre; both borders belong to the middle.
            const double w = _size.width, x = position().x;
            // With x at 100 and w at 90, a touch left of 85 steps back, one right of 115 steps
            // forward, and in between only the main handler runs. Stepping wraps both ways.
            if (point.x < x - w / 2 + w / 3) {
                setSelectedEntry(_selectedEntry <= 0 ? std::max(_countEntries - 1, 0) : _selectedEntry - 1);
                callHandler(_selectorOnTouchLeft);
            } else if (point.x > x + w / 2 - w / 3) {
                setSelectedEntry(_selectedEntry + 1 >= _countEntries ? 0 : _selectedEntry + 1);
                callHandler(_selectorOnTouchRight);
            }
            callHandler(_selectorOnTouch);
            break;
        }
        case kButtonTypeSocialPage:
            playClickAudio();
            // The app link is tried first, and the web address only when the link cannot be
            // opened.
            if (!GameEngineAppServices::Instance()->openURL(kMakerSocialPageAppLink))
                GameEngineAppServices::Instance()->openURL(kMakerSocialPageURL);
            break;
        case kButtonTypeMicroblogPage:
            playClickAudio();
            GameEngineAppServices::Instance()->openURL(kMakerMicroblogURL);
            break;
        case kButtonTypeWebSite:
            playClickAudio();
            GameEngineAppServices::Instance()->openURL(kMakerWebSiteURL);
            break;
        case kButtonTypeImageList:
            if (keycode != 0) return;
            playClickAudio();
            // Each press moves on to the next image, wrapping to the first.
            setSelectedEntry(_selectedEntry + 1 >= _countEntries ? 0 : _selectedEntry + 1);
            callHandler(_selectorOnTouchRight);
            callHandler(_selectorOnTouch);
            break;
        default: break;
    }
}

bool GameEngineImageButton::onControllerKeyDown(int key) {
    // Key 0 never matches, so a controllerButton of 0 ignores the controller.
    if (_disabled || !visible() || key == 0 || key != _gameControllerButton) return false;
    performAction(key, CGPointZero);
    return true;
}

void GameEngineImageButton::gameControllerConnectionChanged() {
    if (visible()) showGameControllerButton();
}

// Connected with a glyph shows it, connected without one makes it, and disconnected removes it; a
// glyph the controller cannot supply leaves none.
void GameEngineImageButton::showGameControllerButton() {
    GameEngineGameController* controller = GameEngineGameController::Instance();
    const bool connected = controller->connectedController() != kGameEngineControllerNone;
    if (connected && _gameControllerButtonImage) {
        _gameControllerButtonImage->setVisible(true);
    } else if (connected) {
        Ref<CCSprite> glyph = controller->getImageForButton(_gameControllerButton);
        if (!glyph) return;
        _gameControllerButtonImage = glyph;
        addChild(glyph.get());
        // Placed within the texture's size: an imageless button's glyph sits
        // at its offset from the button's origin.
        const CGSize box = texture() ? texture()->contentSize() : CGSizeZero;
        // Horizontal 2 or 1 puts the glyph at the right edge or the centre, and other values at
        // the left. Vertical 0 or 1 puts it at the top or the middle, and others at the bottom;
        // the offset is halved. A 100 by 40 texture with horizontal 2, vertical 0 and offset (-20,
        // -10) gives (90, 35).
        const double x = (_gameControllerAlignH == 2 ? box.width : _gameControllerAlignH == 1 ? box.width / 2 : 0) +
                         _gameControllerButtonOffset.x / 2;
        const double y = (_gameControllerAlignV == 0 ? box.height : _gameControllerAlignV == 1 ? box.height / 2 : 0) +
                         _gameControllerButtonOffset.y / 2;
        glyph->setPosition(CGPointMake(x, y));
        glyph->setScale(_gameControllerButtonScale);
        glyph->setOpacity(uint8_t(_gameControllerOpacity & 0xFF));
    } else if (_gameControllerButtonImage) {
        _gameControllerButtonImage->removeFromParentAndCleanup(true);
        _gameControllerButtonImage = nullptr;
    }
}

void GameEngineImageButton::playClickAudio() {
    if (!_audioClickPath.empty()) GameEngineAudio::Instance()->playEffect(_audioClickPath);
}

void GameEngineImageButton::show() {
    setVisible(true);
    if (_label) _label->setVisible(true);
    showGameControllerButton();
}

// The glyph is hidden, not removed, so show() can bring it back.
void GameEngineImageButton::hide() {
    setVisible(false);
    if (_label) _label->setVisible(false);
    if (_gameControllerButtonImage) _gameControllerButtonImage->setVisible(false);
}

void GameEngineImageButton::showBackground() { _backgroundHidden = false; }

void GameEngineImageButton::hideBackground() { _backgroundHidden = true; }

void GameEngineImageButton::draw() {
    if (!_backgroundHidden) CCSprite::draw();
}

void GameEngineImageButton::setOpacity(uint8_t opacity) {
    CCSprite::setOpacity(opacity);
    if (_label) _label->setOpacity(opacity);
}

void GameEngineImageButton::setToggled(bool toggled) {
    if (toggled == _toggled) return;
    _toggled = toggled;
    update();
}

void GameEngineImageButton::update() {
    // The alternate texture is used only when toggled and loaded, and the texture rect is reset to
    // the whole texture.
    CCTexture2D* look = _toggled && _imageAlternateTexture ? _imageAlternateTexture.get() : _imageTexture.get();
    if (look) {
        setTexture(look);
        setTextureRect(CGRectMake(0, 0, look->contentSize().width, look->contentSize().height));
    }
    // An empty alternate caption keeps the main caption while toggled.
    if (_label) _label->setString(_toggled && !_captionAlternate.empty() ? _captionAlternate : _caption);
}

void GameEngineImageButton::setListEntriesFromString(const std::string& text) {
    // Every comma splits, so an empty text is one empty entry.
    _entries.clear();
    // "a,b," gives three entries, "a", "b" and ""; a selection still in range is kept.
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        _entries.push_back(text.substr(start, comma - start));
    _entries.push_back(text.substr(start));
    _countEntries = static_cast<int32_t>(_entries.size());
    if (_selectedEntry < 0 || _selectedEntry >= _countEntries) setSelectedEntry(0);
}

void GameEngineImageButton::setSelectedEntry(int32_t index) {
    if (_countEntries == 0) {
        // No entries: index 0 is stored, there is no entry to show, and the
        // caption and look stay as they are.
        _selectedEntry = 0;
        return;
    }
    // An index out of range falls back to entry 0, and the chosen entry becomes the caption.
    if (index < 0 || index >= _countEntries) index = 0;
    _selectedEntry = index;
    _caption = _entries[size_t(index)];
    if (_label) _label->setString(_caption);
    if (_buttonType == kButtonTypeImageList) {
        const std::string path = imageListPathForEntry(_caption);
        // An empty path sets a null texture.
        Ref<CCTexture2D> image = path.empty() ? nullptr : CCTextureCache::sharedTextureCache()->addImage(path);
        setTexture(image.get());
        if (image) setTextureRect(CGRectMake(0, 0, image->contentSize().width, image->contentSize().height));
    }
}

std::string GameEngineImageButton::selectedEntryName() const {
    // Empty when the selection is out of range, as with no entries.
    if (_selectedEntry < 0 || _selectedEntry >= _countEntries) return {};
    return _entries[size_t(_selectedEntry)];
}

// Compares byte by byte with std::tolower; the first match wins, and no match leaves the selection
// unchanged.
void GameEngineImageButton::setSelectedEntryByName(const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(name);
    for (int32_t i = 0; i < _countEntries; ++i) {
        if (lower(_entries[size_t(i)]) == wanted) {
            setSelectedEntry(i);
            return;
        }
    }
}

std::string GameEngineImageButton::imageListPathForEntry(const std::string& entry) const {
    std::string path = _imageListBasePath;
    // Each ".png" becomes the entry followed by ".png", and the search resumes after the inserted
    // text: "flag.png" with "red" gives "flagred.png".
    for (size_t at = path.find(".png"); at != std::string::npos; at = path.find(".png", at + entry.size() + 4))
        path.replace(at, 4, entry + ".png");
    return path;
}
