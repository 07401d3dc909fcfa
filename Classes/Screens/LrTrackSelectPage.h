#pragma once
// One page of track selection: the tiles (a track tile, or the garage
// teaser) placed from the top, 240 points apart.

#include <vector>

#include "GameEngineMenuLayer.h"
#include "LrTrackSelectNode.h"

class Track;

class LrTrackSelectPage : public GameEngineMenuLayer {
public:
    void initLayer() override;
    void show() override;
    // The page's own nodes fade out; the page stays visible.
    void hide() override;
    void addTrack(Track* track);
    void addLayer(LrTrackSelectNode* layer);
    // The first nonzero code of the tiles in order, and that tile; 0 for none.
    int hasHit(const CGPoint& point, LrTrackSelectNode** node);

    const std::vector<Ref<LrTrackSelectNode>>& trackNodes() const { return _trackNodes; }

private:
    std::vector<Ref<LrTrackSelectNode>> _trackNodes;
};
