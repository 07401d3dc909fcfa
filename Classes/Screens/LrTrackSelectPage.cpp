/*
 * Holds the tiles of one page in order. Tiles added by addTrack or addLayer are initialized, kept
 * and made children; show stacks them, and hasHit asks them in that same order.
 */
#include "LrTrackSelectPage.h"

#include "LrFade.h"
#include "LrTrackSelectNode.h"

void LrTrackSelectPage::initLayer() {
    _trackNodes.clear();
    GameEngineMenuLayer::initLayer();
}

void LrTrackSelectPage::addTrack(Track* track) {
    Ref<LrTrackSelectNode> tile = makeRef<LrTrackSelectNode>();
    tile->initFromDict("menu", "LrTrackSelectNode");
    tile->setSceneDelegate(sceneDelegate());
    // The track is set before initLayer, which reads it for the name and the preview.
    tile->setTrack(track);
    tile->initLayer();
    _trackNodes.push_back(tile);
    addChild(tile.get());
}

void LrTrackSelectPage::addLayer(LrTrackSelectNode* layer) {
    if (!layer) return;
    layer->setSceneDelegate(sceneDelegate());
    layer->initLayer();
    _trackNodes.emplace_back(layer);
    addChild(layer);
}

void LrTrackSelectPage::show() {
    GameEngineMenuLayer::show();
    double y = 0;
    for (const Ref<LrTrackSelectNode>& tile : _trackNodes) {
        tile->setPosition(CGPoint{0, y});
        tile->show();
        // Tiles sit at y 0, -240, -480 and so on, with the first at the page's origin.
        y -= 240;
    }
}

void LrTrackSelectPage::hide() { LrFade::fadeOutNodes(this, 0.3); }

int LrTrackSelectPage::hasHit(const CGPoint& point, LrTrackSelectNode** node) {
    for (const Ref<LrTrackSelectNode>& tile : _trackNodes) {
        if (const int code = tile->hasHit(point)) {
            if (node) *node = tile.get();
            return code;
        }
    }
    return 0;
}
