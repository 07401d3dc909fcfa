#pragma once
// The button of every menu layer: a sprite made from a button node of the
// menu description, optionally with a caption in a bitmap font. It acts when
// a touch goes down on it or its game-controller key is pressed: most types
// call the layer's "<name>Clicked:" handler; the others toggle, step through
// a list of entries, open the game service's screens or one of the maker's
// pages. While a controller is connected it shows the glyph of its key.
//
// Types: 0 push, 1 toggle, 2 leaderboards, 3 achievements, 4 and 5 none,
// 6 list, 7 social page, 8 microblog page, 9 web site, 10 image list.

#include <cstdint>
#include <string>
#include <vector>

#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "GameEngineGameController.h"
#include "GameEngineNodeProtocol.h"
#include "Value.h"

class GameEngineMenuLayer;

enum GameEngineImageButtonType : int32_t {
    kButtonTypePush = 0,
    kButtonTypeToggle = 1,
    kButtonTypeLeaderboards = 2,
    kButtonTypeAchievements = 3,
    kButtonTypeList = 6,
    kButtonTypeSocialPage = 7,
    kButtonTypeMicroblogPage = 8,
    kButtonTypeWebSite = 9,
    kButtonTypeImageList = 10,
};

class GameEngineImageButton : public CCSprite,
                              public GameEngineNodeProtocol,
                              public GameEngineGameControllerDelegate {
public:
    // Null when the dictionary makes no button (no "image" key, or an image
    // that does not load).
    static Ref<GameEngineImageButton> buttonFromDict(const Value& dict, CCNode* target);
    virtual bool initFromDict(const Value& dict, CCNode* target);

    // Takes a touch at a point of the target layer: NO when disabled,
    // invisible or missed; otherwise performs the action and returns YES.
    bool isPressed(const CGPoint& point);
    // Whether the point, in the coordinates of the button's parent, lies in
    // the content box grown by the hit margins.
    bool checkTouchHit(const CGPoint& point);
    // The action of the button type; a nonzero key code leaves list buttons
    // unchanged.
    void performAction(int keycode, const CGPoint& point);

    bool onControllerKeyDown(int key) override;
    bool onControllerKeyUp(int key) override { (void)key; return false; }
    void gameControllerConnectionChanged() override;
    // Shows, creates or removes the key glyph for the connected controller.
    void showGameControllerButton();

    void playClickAudio();

    // Button, label and glyph visible (the glyph as the controller allows).
    void show() override;
    // Button, label and glyph invisible.
    void hide() override;
    // Only the button's own image.
    void showBackground();
    void hideBackground();
    void draw() override;
    void setOpacity(uint8_t opacity) override;
    using CCSprite::opacity;

    bool toggled() const { return _toggled; }
    void setToggled(bool toggled);
    // Applies the look (texture and caption) of the toggle state.
    void update();
    // The tick entry of the scheduler is not used by buttons.
    void update(double dt) override { CCSprite::update(dt); }

    // List buttons: the entries are the text split at every ",".
    void setListEntriesFromString(const std::string& text);
    int32_t selectedEntry() const { return _selectedEntry; }
    // Selects the entry (an index outside the entries selects entry 0) and
    // shows it as the caption; without entries only 0 is stored.
    void setSelectedEntry(int32_t index);
    std::string selectedEntryName() const;
    void setSelectedEntryByName(const std::string& name);
    const std::vector<std::string>& entries() const { return _entries; }
    int32_t countEntries() const { return _countEntries; }

    // The layer that receives the handlers, or null once it is gone.
    CCNode* targetLayer() const { return _targetLayer.get(); }
    void setTargetLayer(CCNode* target) { _targetLayer = target; }
    const std::string& selectorOnTouch() const { return _selectorOnTouch; }
    const std::string& selectorOnTouchLeft() const { return _selectorOnTouchLeft; }
    const std::string& selectorOnTouchRight() const { return _selectorOnTouchRight; }
    int32_t buttonType() const { return _buttonType; }
    void setButtonType(int32_t type) { _buttonType = type; }
    const std::string& caption() const { return _caption; }
    void setCaption(const std::string& caption) { _caption = caption; }
    const std::string& captionAlternate() const { return _captionAlternate; }
    void setCaptionAlternate(const std::string& caption) { _captionAlternate = caption; }
    const std::string& audioClickPath() const { return _audioClickPath; }
    void setAudioClickPath(const std::string& path) { _audioClickPath = path; }
    // Hit-area growth: left, top, right, bottom in origin x, origin y,
    // width, height.
    const CGRect& marginHit() const { return _marginHit; }
    void setMarginHit(const CGRect& margin) { _marginHit = margin; }
    CCTexture2D* imageTexture() const { return _imageTexture.get(); }
    void setImageTexture(CCTexture2D* texture) { _imageTexture = texture; }
    CCTexture2D* imageAlternateTexture() const { return _imageAlternateTexture.get(); }
    void setImageAlternateTexture(CCTexture2D* texture) { _imageAlternateTexture = texture; }
    bool disabled() const { return _disabled; }
    void setDisabled(bool disabled) { _disabled = disabled; }
    CCLabelBMFont* label() const { return _label.get(); }
    const CGPoint& lastTouch() const { return _lastTouch; }
    void setLastTouch(const CGPoint& point) { _lastTouch = point; }
    const CGSize& size() const { return _size; }
    int32_t gameControllerButton() const { return _gameControllerButton; }
    void setGameControllerButton(int32_t key) { _gameControllerButton = key; }
    CCSprite* gameControllerButtonImage() const { return _gameControllerButtonImage.get(); }
    const std::string& imageListBasePath() const { return _imageListBasePath; }
    void setImageListBasePath(const std::string& path) { _imageListBasePath = path; }

    const Value& properties() const override { return _properties; }
    void setProperties(const Value& properties) override { _properties = properties; }
    CGPoint initialPosition() const override { return _initialPosition; }
    void setInitialPosition(const CGPoint& position) override { _initialPosition = position; }
    CGSize initialSize() const override { return _initialSize; }
    void setInitialSize(const CGSize& size) override { _initialSize = size; }
    float initialScale() const override { return _initialScale; }
    void setInitialScale(float scale) override { _initialScale = scale; }
    const std::string& name() const override { return _name; }
    void setName(const std::string& name) override;
    int32_t initialZOrder() const override { return _initialZOrder; }
    void setInitialZOrder(int32_t z) override { _initialZOrder = z; }

private:
    // Calls the target layer's handler of that method name when it has one.
    bool callHandler(const std::string& selector);
    // The image of an image-list entry: the base name with ".png" replaced
    // by the entry and ".png".
    std::string imageListPathForEntry(const std::string& entry) const;

    WeakRef<CCNode> _targetLayer;
    Ref<CCTexture2D> _imageTexture;
    Ref<CCTexture2D> _imageAlternateTexture;
    std::string _selectorOnTouch, _selectorOnTouchLeft, _selectorOnTouchRight;
    Ref<CCLabelBMFont> _label;
    std::string _caption, _captionAlternate;
    int32_t _alignH = 0, _alignV = 0;
    CGPoint _marginTL, _marginBR;
    CGRect _marginHit;
    int32_t _buttonType = 0;
    bool _toggled = false;
    std::string _audioClickPath;
    std::string _name;
    Value _properties;
    CGPoint _initialPosition;
    CGSize _initialSize;
    int32_t _initialZOrder = 0;
    std::vector<std::string> _entries;
    int32_t _selectedEntry = 0;
    int32_t _countEntries = 0;
    float _initialScale = 1;
    CGSize _size;
    bool _disabled = false;
    bool _backgroundHidden = false;
    CGPoint _lastTouch;
    int32_t _gameControllerButton = 0;
    Ref<CCSprite> _gameControllerButtonImage;
    CGPoint _gameControllerButtonOffset;
    float _gameControllerButtonScale = 0;
    int32_t _gameControllerAlignH = 0, _gameControllerAlignV = 0;
    int32_t _gameControllerOpacity = 0;
    std::string _imageListBasePath;
};
