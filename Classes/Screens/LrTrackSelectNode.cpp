/*
 * Builds a track tile from its menu description and keeps it in step with its track. setProperty
 * binds the named label and sprites. initLayer fills the name and preview from the track. show
 * paints the stars of the last race, and update repaints them from the best result kept for the
 * level file.
 */
#include "LrTrackSelectNode.h"

#include "CCTextureCache.h"
#include "LrPackSelectNode.h"
#include "Theme.h"
#include "Track.h"
#include "TrackPack.h"

void LrTrackSelectNode::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("lblTrackName", &LrTrackSelectNode::lblTrackName), menuMember("spFrame", &LrTrackSelectNode::spFrame),
        menuMember("spStarOn1", &LrTrackSelectNode::spStarOn1),       menuMember("spStarOn2", &LrTrackSelectNode::spStarOn2),
        menuMember("spStarOn3", &LrTrackSelectNode::spStarOn3),       menuMember("spLocked", &LrTrackSelectNode::spLocked),
        menuMember("spPreview", &LrTrackSelectNode::spPreview)};
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

void LrTrackSelectNode::initLayer() {
    setInitialZOrder(0);
    // The name is set before the base initLayer runs, and only when both the label and the track
    // exist.
    if (lblTrackName && _track) lblTrackName->setString(_track->name());
    GameEngineMenuLayer::initLayer();
    setScale(1.0f);
    // The track's own theme wins; without one the pack's theme is used, and with neither the
    // preview keeps its texture.
    Theme* theme = _track ? (_track->theme() ? _track->theme() : (_track->trackPack() ? _track->trackPack()->theme() : nullptr))
                          : nullptr;
    if (spPreview && theme)
        if (Ref<CCTexture2D> t = CCTextureCache::sharedTextureCache()->addImage(theme->smallTrackPreview()))
            spPreview->setTexture(t.get());
}

void LrTrackSelectNode::showStars(int32_t count) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    GameEngineSprite* stars[3] = {spStarOn1, spStarOn2, spStarOn3};
    for (int i = 0; i < 3; ++i) {
        if (!stars[i]) continue;
        // Star i is lit when i < count: a count of 2 lights the first two and greys the third. A
        // count of 0 or less greys all three, and 3 or more lights all three.
        if (Ref<CCTexture2D> t = cache->addImage(i < count ? kStarOn : kStarOff)) stars[i]->setTexture(t.get());
        stars[i]->setScale(1.0f);
    }
}

void LrTrackSelectNode::show() {
    GameEngineMenuLayer::show();
    showStars(_track ? _track->stars() : 0);
    if (lblTrackName) lblTrackName->setScale(1.5f);
}

void LrTrackSelectNode::update() { showStars(_track ? _track->bestStars() : 0); }

int LrTrackSelectNode::hasHit(const CGPoint& point) { return LrTapArea::contains(spPreview, point) ? 1 : 0; }
