#pragma once
// One banner of the notification center: a stretchable background, an
// optional icon, a bold title line and a detail line. Its frame is in the
// screen's view coordinates (points, origin at the top-left corner, y
// downwards) as the center places it; the node itself sits in the overlay
// that the director draws after the running scene.

#include <string>

#include "CCNode.h"
#include "CCSprite.h"
#include "GameEngineSprite9.h"
#include "Geometry.h"

#include "CCLabelBMFont.h"

// What the game service says of an achievement.
struct GameEngineAchievementDescription {
    // The service's own icon for a completed achievement without an image.
    static constexpr const char* kPlaceholderCompletedAchievementImage = "gk-achievement-completed.png";

    std::string title;
    std::string achievedDescription;
    std::string image;  // image file, empty for none
};

// The center makes its banners of a class it names, which may derive from
// this one: the initialisers, the icon, the description and the layout are
// virtual so that such a class can change them.
class GameEngineNotificationView : public CCNode {
public:
    // Bitmap fonts of the two lines (DejaVu Sans Bold 15 and Sans 11).
    static constexpr const char* kTitleFont = "gameEngineNotificationTitle.fnt";
    static constexpr const char* kDetailFont = "gameEngineNotificationDetail.fnt";
    // The detail line shrinks to fit its width, down to this size of its 11.
    static constexpr float kDetailMinimumFontSize = 10;

    virtual bool initWithFrame(const CGRect& frame);
    virtual bool initWithFrame(const CGRect& frame, const std::string& title, const std::string& message);
    virtual bool initWithFrame(const CGRect& frame, const GameEngineAchievementDescription& description);

    // The frame in view coordinates; the node follows it.
    const CGRect& frame() const { return _frame; }
    void setFrame(const CGRect& frame);
    // Records the frame without moving the node (a slide has put it there).
    void setFrameOnly(const CGRect& frame) { _frame = frame; }
    // Where the node sits for a frame (its bottom-left corner in points with
    // the origin at the bottom-left of the screen).
    static CGPoint nodePositionForFrame(const CGRect& frame);

    // Keeps the description; its title and achieved text become the two
    // lines and its image the icon, or the service's placeholder for a
    // completed achievement when it has no image that loads (the icon stays
    // as it was when neither loads).
    virtual void setAchievementDescription(const GameEngineAchievementDescription& description);
    const GameEngineAchievementDescription& achievementDescription() const { return _achievementDescription; }
    // The icon (an image file); empty takes the icon off the banner.
    virtual void setImage(const std::string& image);
    // The stretchable background over the whole banner; null takes it off.
    void setBackgroundView(Ref<GameEngineSprite9> background);
    void setBackgroundImage(const std::string& image, float leftCap, float topCap);

    void setTitle(const std::string& title);
    void setMessage(const std::string& message);
    const std::string& title() const { return _title; }
    const std::string& message() const { return _message; }

    GameEngineSprite9* backgroundView() const { return _backgroundView.get(); }
    CCSprite* iconView() const { return _iconView.get(); }
    CCLabelBMFont* textLabel() const { return _textLabel.get(); }
    CCLabelBMFont* detailLabel() const { return _detailLabel.get(); }
    float displayTime() const { return _displayTime; }
    void setDisplayTime(float seconds) { _displayTime = seconds; }

protected:
    // Puts the sprite (or none) in the icon's place.
    void setIconView(Ref<CCSprite> icon);
    // Places the background over the banner and the labels beside the icon
    // or across the banner; called whenever the frame, icon or texts change.
    virtual void layoutSubviews();

private:

    GameEngineAchievementDescription _achievementDescription;
    Ref<GameEngineSprite9> _backgroundView;
    Ref<CCSprite> _iconView;
    Ref<CCLabelBMFont> _textLabel;
    Ref<CCLabelBMFont> _detailLabel;
    std::string _title, _message;
    CGRect _frame;
    float _displayTime = 0;
};
