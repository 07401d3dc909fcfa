/*
 * Fills a pack tile from its TrackPack. initLayer loads the theme previews and the header once, so
 * setTrackPack must come first; show recomputes everything else each time it runs, which is why
 * pack selection refreshes tiles by hiding and showing them. A tile with no pack counts as
 * unlocked and shows neither conditions nor cup captions.
 */
#include "LrPackSelectNode.h"

#include <optional>

#include "CCTextureCache.h"
#include "LrFade.h"
#include "PackUnlock.h"
#include "Theme.h"
#include "TrackPack.h"

void LrPackSelectNode::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("spPreviewLocked", &LrPackSelectNode::spPreviewLocked),
        menuMember("spPreviewUnlocked", &LrPackSelectNode::spPreviewUnlocked),
        menuMember("spLocked", &LrPackSelectNode::spLocked),
        menuMember("spStar", &LrPackSelectNode::spStar),
        menuMember("lbStarText", &LrPackSelectNode::lbStarText),
        menuMember("lbHeader", &LrPackSelectNode::lbHeader),
        menuMember("lbUnlock1", &LrPackSelectNode::lbUnlock1),
        menuMember("lbUnlock2", &LrPackSelectNode::lbUnlock2),
        menuMember("spLock1", &LrPackSelectNode::spLock1),
        menuMember("spLock2", &LrPackSelectNode::spLock2),
        menuMember("spUnlock1", &LrPackSelectNode::spUnlock1),
        menuMember("spUnlock2", &LrPackSelectNode::spUnlock2),
        menuMember("lbSubHeader1", &LrPackSelectNode::lbSubHeader1),
        menuMember("lbSubHeader2", &LrPackSelectNode::lbSubHeader2),
        menuMember("spPok1", &LrPackSelectNode::spPok1),
        menuMember("spPok2", &LrPackSelectNode::spPok2),
    };
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

void LrPackSelectNode::initLayer() {
    GameEngineMenuLayer::initLayer();
    if (_trackPack && _trackPack->theme()) {
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        // A preview sprite keeps its texture when the theme image fails to load.
        if (spPreviewLocked)
            if (Ref<CCTexture2D> t = cache->addImage(_trackPack->theme()->bigPackPreviewLocked())) spPreviewLocked->setTexture(t.get());
        if (spPreviewUnlocked)
            if (Ref<CCTexture2D> t = cache->addImage(_trackPack->theme()->bigPackPreviewUnlocked())) spPreviewUnlocked->setTexture(t.get());
    }
    setScale(1.0f);
    if (lbHeader && _trackPack) lbHeader->setString(_trackPack->name());
}

namespace {
// Visibility setter that tolerates null, since any described node may be missing.
void setShown(CCNode* node, bool shown) {
    if (node) node->setVisible(shown);
}
}  // namespace

void LrPackSelectNode::show() {
    GameEngineMenuLayer::show();
    const bool unlocked = !_trackPack || _trackPack->isUnlocked();
    // spPreview is the tap area for hasHit, so it switches with the lock state on every show.
    spPreview = unlocked ? spPreviewUnlocked : spPreviewLocked;
    setShown(unlocked ? spPreviewLocked : spPreviewUnlocked, false);
    setShown(spPreview, true);
    LrFade::fadeInNodes(this);

    // An absent condition counts as met, so it never blocks the hiding below.
    bool met1 = true, met2 = true;
    std::optional<std::string> text1, text2;
    if (_trackPack && _trackPack->unlock1()) text1 = _trackPack->unlock1()->getUnlockText(&met1);
    if (_trackPack && _trackPack->unlock2()) text2 = _trackPack->unlock2()->getUnlockText(&met2);
    for (CCNode* node : {static_cast<CCNode*>(lbUnlock1), static_cast<CCNode*>(spLock1), static_cast<CCNode*>(spUnlock1)})
        setShown(node, text1.has_value());
    for (CCNode* node : {static_cast<CCNode*>(lbUnlock2), static_cast<CCNode*>(spLock2), static_cast<CCNode*>(spUnlock2)})
        setShown(node, text2.has_value());
    setShown(lbStarText, true);
    setShown(spStar, true);
    // Star count as collected/possible, e.g. 7 collected of 12 reads "7/12".
    if (lbStarText && _trackPack)
        lbStarText->setString(std::to_string(_trackPack->collectedStars()) + "/" + std::to_string(_trackPack->possibleStars()));
    // The label's visibility was just set from text1, so text1 is only read here when it holds a
    // value; the same holds for the second line.
    if (lbUnlock1 && lbUnlock1->visible()) {
        lbUnlock1->setString(*text1);
        setShown(spLock1, !met1);
        setShown(spUnlock1, met1);
    }
    if (lbUnlock2 && lbUnlock2->visible()) {
        lbUnlock2->setString(*text2);
        setShown(spLock2, !met2);
        setShown(spUnlock2, met2);
    }
    setShown(spLocked, !unlocked);
    const bool cup = _trackPack && _trackPack->isLeaderboardPack();
    for (CCNode* node : {static_cast<CCNode*>(lbSubHeader1), static_cast<CCNode*>(lbSubHeader2),
                         static_cast<CCNode*>(spPok1), static_cast<CCNode*>(spPok2)})
        setShown(node, cup);
    // The condition lines go once every condition is met; a met first
    // condition stays, ticked, while the second is open.
    if (met1) {
        if (!text2 || met2) {
            setShown(lbUnlock1, false);
            setShown(spUnlock1, false);
        }
        if (text2 && met2) {
            setShown(lbUnlock2, false);
            setShown(spUnlock2, false);
        }
    }
}

// Pack tiles answer 1, which LrPackSelect::ccUp treats as a tap on a pack.
int LrPackSelectNode::hasHit(const CGPoint& point) { return LrTapArea::contains(spPreview, point) ? 1 : 0; }
