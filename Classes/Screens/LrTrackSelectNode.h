#pragma once
// A track tile of track selection: the track's name, its theme's small
// preview (the tap area) and three stars, won or grey.

#include <array>

#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineSprite.h"
#include "Track.h"


class LrTrackSelectNode : public GameEngineMenuLayer {
public:
    static constexpr const char* kStarOn = "menuStageStar01.png";
    static constexpr const char* kStarOff = "menuLevelSelectStarGray.png";

    void initLayer() override;
    void show() override;
    virtual void update();
    void setProperty(const std::string& name, CCNode* node) override;
    // The first stars won, the rest grey.
    void showStars(int32_t count);
    // 1 when the point (logical screen) lies on the preview, else 0.
    virtual int hasHit(const CGPoint& point);

    Track* track() const { return _track.get(); }
    void setTrack(Track* track) { _track = track; }

    GameEngineLabel* lblTrackName = nullptr;
    GameEngineSprite *spFrame = nullptr, *spStarOn1 = nullptr, *spStarOn2 = nullptr, *spStarOn3 = nullptr,
                     *spLocked = nullptr, *spPreview = nullptr;

private:
    Ref<Track> _track;
};
