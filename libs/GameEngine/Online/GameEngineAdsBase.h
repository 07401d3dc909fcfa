#pragma once
// A banner provider: the operations the banner manager drives. The base
// has no banner: it is never hidden, never visible, has no size and no
// place, and every action does nothing.

#include <cstdint>

#include "Geometry.h"
#include "Ref.h"

class GameEngineAdsBase : public Object {
public:
    // Banner positions and ad sizes.
    enum Position : int32_t { kPositionTop = 0, kPositionBottom = 1 };
    enum AdSize : int32_t { kAdSizeSmall = 0, kAdSizeNormal = 1, kAdSizeLarge = 2, kAdSizeSmart = 3 };

    virtual bool hidden() const { return false; }
    virtual void setHidden(bool hidden) { _hidden = hidden; }
    virtual void createView() {}
    virtual void destroyView() {}
    virtual void load() {}
    virtual void setAdPosition(int32_t) {}
    virtual CGSize getAdSizeFor(int32_t) const { return CGSize{0, 0}; }
    virtual bool adsVisible() const { return false; }
    // Whether this provider has a banner.
    virtual bool adsToDismissAvailable() const { return false; }
    virtual CGRect getAdRect() const { return CGRect{}; }

protected:
    bool _hidden = false;
};
