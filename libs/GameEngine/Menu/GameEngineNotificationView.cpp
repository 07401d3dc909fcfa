/*
 * Builds one banner node from a stretchable background, an optional icon and two bitmap-font
 * lines, drawn at z 0, 1 and 2. The base initWithFrame creates the labels, and the other two
 * initialisers fill them in after it. setFrame turns the top-left view frame into the node's
 * bottom-left position. Every setter calls layoutSubviews, which places each part from fixed point
 * offsets measured from the banner's top edge and shrinks a detail line that is too wide.
 */
#include "GameEngineNotificationView.h"

#include <algorithm>

#include "CCLabelBMFont.h"
#include "GameEngineDevice.h"

namespace {
// The banner's layout in points, from its top-left corner.
constexpr double kLabelX = 10, kLabelWidth = 264, kLabelHeight = 22;
constexpr double kTitleY = 6, kDetailY = 20;
constexpr double kIconX = 7, kIconY = 6, kIconSide = 34;
constexpr double kLabelXWithIcon = 45, kLabelWidthWithIcon = 229;
constexpr float kDetailFontSize = 11;
}  // namespace

bool GameEngineNotificationView::initWithFrame(const CGRect& frame) {
    // When init() fails, the view reports failure and no label is made. The title starts as
    // "Achievement Unlocked" in both the label and _title.
    if (!init()) return false;
    _textLabel = CCLabelBMFont::labelWithString("Achievement Unlocked", kTitleFont);
    if (_textLabel) {
        _textLabel->setColor(ccc3(255, 255, 255));
        addChild(_textLabel.get(), 2);
    }
    _detailLabel = CCLabelBMFont::labelWithString("", kDetailFont);
    if (_detailLabel) {
        _detailLabel->setColor(ccc3(255, 255, 255));
        addChild(_detailLabel.get(), 2);
    }
    _title = "Achievement Unlocked";
    setFrame(frame);
    return true;
}

bool GameEngineNotificationView::initWithFrame(const CGRect& frame, const std::string& title,
                                               const std::string& message) {
    if (!initWithFrame(frame)) return false;
    setTitle(title);
    setMessage(message);
    return true;
}

bool GameEngineNotificationView::initWithFrame(const CGRect& frame,
                                               const GameEngineAchievementDescription& description) {
    if (!initWithFrame(frame)) return false;
    setAchievementDescription(description);
    return true;
}

// Flips the y axis. For example, a screen 480 high and a frame at y 20 with height 52 give node y
// = 480 − 20 − 52 = 408.
CGPoint GameEngineNotificationView::nodePositionForFrame(const CGRect& frame) {
    const CGRect screen = GameEngineDevice::Instance()->bounds();
    return CGPointMake(frame.origin.x, screen.size.height - frame.origin.y - frame.size.height);
}

void GameEngineNotificationView::setFrame(const CGRect& frame) {
    // The size is compared before _frame is overwritten. A move alone needs no layout, because the
    // parts are placed relative to the node.
    const bool resized = frame.size.width != _frame.size.width || frame.size.height != _frame.size.height;
    _frame = frame;
    setContentSize(frame.size);
    setPosition(nodePositionForFrame(frame));
    if (resized) layoutSubviews();
}

void GameEngineNotificationView::setBackgroundView(Ref<GameEngineSprite9> background) {
    // Setting the same background again does nothing. A different one first removes the old sprite
    // from the node.
    if (_backgroundView == background) return;
    if (_backgroundView) _backgroundView->removeFromParentAndCleanup(true);
    _backgroundView = std::move(background);
    if (_backgroundView) addChild(_backgroundView.get(), 0);
    layoutSubviews();
}

void GameEngineNotificationView::setBackgroundImage(const std::string& image, float leftCap, float topCap) {
    setBackgroundView(GameEngineSprite9::spriteWithFile(image, leftCap, topCap));
}

void GameEngineNotificationView::setAchievementDescription(const GameEngineAchievementDescription& description) {
    _achievementDescription = description;
    setTitle(description.title);
    setMessage(description.achievedDescription);
    // An empty image or one that fails to load falls back to the placeholder. When that fails too,
    // the icon already on the banner stays.
    Ref<CCSprite> icon = description.image.empty() ? nullptr : CCSprite::spriteWithFile(description.image);
    if (!icon) icon = CCSprite::spriteWithFile(GameEngineAchievementDescription::kPlaceholderCompletedAchievementImage);
    if (icon) setIconView(icon);
}

void GameEngineNotificationView::setImage(const std::string& image) {
    setIconView(image.empty() ? nullptr : CCSprite::spriteWithFile(image));
}

void GameEngineNotificationView::setIconView(Ref<CCSprite> icon) {
    if (_iconView) _iconView->removeFromParentAndCleanup(true);
    _iconView = std::move(icon);
    if (_iconView) {
        // Aspect fit into the icon's square.
        const CGSize size = _iconView->contentSize();
        const double longest = std::max(size.width, size.height);
        // Scales the longest side to 34 points. For example, a 68×50 image gets scale 0.5 and
        // shows at 34×25. An image with no size keeps its scale.
        if (longest > 0) _iconView->setScale(float(kIconSide / longest));
        addChild(_iconView.get(), 1);
    }
    layoutSubviews();
}

void GameEngineNotificationView::setTitle(const std::string& title) {
    _title = title;
    if (_textLabel) _textLabel->setString(title);
    layoutSubviews();
}

void GameEngineNotificationView::setMessage(const std::string& message) {
    _message = message;
    if (_detailLabel) _detailLabel->setString(message);
    layoutSubviews();
}

void GameEngineNotificationView::layoutSubviews() {
    if (_backgroundView) {
        _backgroundView->scale9(_frame.size);
        _backgroundView->setPosition(CGPointMake(_frame.size.width / 2, _frame.size.height / 2));
    }
    // With a 52-high banner the icon is centred at (24, 29), and the labels are centred at x 159.5
    // beside it or x 142 across the banner. The title sits at y 35 and the detail line at y 21.
    if (_iconView) _iconView->setPosition(CGPointMake(kIconX + kIconSide / 2, _frame.size.height - kIconY - kIconSide / 2));
    const double x = _iconView ? kLabelXWithIcon : kLabelX;
    const double width = _iconView ? kLabelWidthWithIcon : kLabelWidth;
    const double height = _frame.size.height;
    if (_textLabel) {
        _textLabel->setAnchorPoint(CGPointMake(0.5, 0.5));
        _textLabel->setPosition(CGPointMake(x + width / 2, height - kTitleY - kLabelHeight / 2));
    }
    if (_detailLabel) {
        _detailLabel->setAnchorPoint(CGPointMake(0.5, 0.5));
        _detailLabel->setPosition(CGPointMake(x + width / 2, height - kDetailY - kLabelHeight / 2));
        // Too wide a text shrinks, but not below the smallest size.
        const double textWidth = _detailLabel->contentSize().width;
        float scale = 1;
        if (textWidth > width) scale = float(std::max(width / textWidth, double(kDetailMinimumFontSize / kDetailFontSize)));
        _detailLabel->setScale(scale);
    }
}
