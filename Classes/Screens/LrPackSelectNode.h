#pragma once
// A pack tile of pack selection: the pack's name, its theme's locked or
// unlocked preview (the one in use is the tap area), the stars collected out
// of those possible, the lock while the pack is locked, and up to two unlock
// conditions each with a lock or a tick; cup packs show their cup captions.

#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineSprite.h"
#include "LrTapArea.h"
#include "TrackPack.h"


class LrPackSelectNode : public GameEngineMenuLayer {
public:
    void initLayer() override;
    void show() override;
    void setProperty(const std::string& name, CCNode* node) override;
    // 1 when the point (logical screen) lies on the preview in use, else 0.
    virtual int hasHit(const CGPoint& point);

    TrackPack* trackPack() const { return _trackPack.get(); }
    void setTrackPack(TrackPack* pack) { _trackPack = pack; }


    GameEngineSprite* spPreview = nullptr;
    GameEngineSprite *spPreviewLocked = nullptr, *spPreviewUnlocked = nullptr, *spLocked = nullptr, *spStar = nullptr;
    GameEngineLabel *lbStarText = nullptr, *lbHeader = nullptr, *lbUnlock1 = nullptr, *lbUnlock2 = nullptr;
    GameEngineSprite *spLock1 = nullptr, *spLock2 = nullptr, *spUnlock1 = nullptr, *spUnlock2 = nullptr;
    GameEngineLabel *lbSubHeader1 = nullptr, *lbSubHeader2 = nullptr;
    GameEngineSprite *spPok1 = nullptr, *spPok2 = nullptr;

private:
    Ref<TrackPack> _trackPack;
};
