/*
 * Fills a bike card in the garage and fades it in. Both show() and
 * updateLockConditionsFromOutside() go through updateLockConditions(), which reads the bike's up
 * to three unlock conditions, moves the rows to fit their count, sets texts and lock or tick
 * marks, then calls update() for the opacities. The _updateFromOutside flag makes update() set
 * opacities at once instead of running timed fades; show() clears it after its own pass, and a
 * call from outside sets it until the next show().
 */
#include "LrShopNode.h"

#include <optional>

#include "BikeInfoManager.h"
#include "CCTextureCache.h"
#include "PackUnlock.h"

namespace {
void showNode(CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}
// Places the node at (x of its authored place, y).
void placeAtY(GameEngineNodeProtocol* item, double y) {
    if (auto* node = dynamic_cast<CCNode*>(item)) node->setPosition(CGPoint{item->initialPosition().x, y});
}
}  // namespace

void LrShopNode::setProperty(const std::string& name, CCNode* node) {
    using N = LrShopNode;
    // Built once; maps each description name to its member, and names not listed go on to
    // LrBikeCard.
    static const GameEngineMenuMembers members{
        menuMember("lbInfo1", &N::lbInfo1),     menuMember("lbInfo2", &N::lbInfo2),     menuMember("lbUnlock1", &N::lbUnlock1),
        menuMember("lbUnlock2", &N::lbUnlock2), menuMember("lbUnlock3", &N::lbUnlock3), menuMember("spLock1", &N::spLock1),
        menuMember("spLock2", &N::spLock2),     menuMember("spLock3", &N::spLock3),     menuMember("spUnlock1", &N::spUnlock1),
        menuMember("spUnlock2", &N::spUnlock2), menuMember("spUnlock3", &N::spUnlock3),
    };
    if (!members.bind(*this, name, node)) LrBikeCard::setProperty(name, node);
}

void LrShopNode::initLayer() {
    LrBikeCard::initLayer();
    setUpBikeCard();
}

void LrShopNode::show() {
    LrBikeCard::show();
    updateLockConditions();
    _updateFromOutside = false;
}

void LrShopNode::updateLockConditionsFromOutside() {
    _updateFromOutside = true;
    updateLockConditions();
}

void LrShopNode::updateLockConditions() {
    // Guards against re-entry while texts and marks are being set; the flag is cleared before
    // update() runs.
    if (_updatingLockConditions) return;
    _updatingLockConditions = true;
    GameEngineLabel* labels[3] = {lbUnlock1, lbUnlock2, lbUnlock3};
    GameEngineSprite* locks[3] = {spLock1, spLock2, spLock3};
    GameEngineSprite* ticks[3] = {spUnlock1, spUnlock2, spUnlock3};
    std::optional<std::string> texts[3];
    // A missing condition counts as met, but its row stays hidden because it has no text.
    bool met[3] = {true, true, true};
    if (_bikeInfo) {
        PackUnlock* conditions[3] = {_bikeInfo->unlock1().get(), _bikeInfo->unlock2().get(), _bikeInfo->unlock3().get()};
        for (int i = 0; i < 3; ++i)
            if (conditions[i]) texts[i] = conditions[i]->getUnlockText(&met[i]);
    }

    // One condition sits in the middle row; two halfway between the rows.
    auto rowY = [](GameEngineNodeProtocol* item) { return item ? item->initialPosition().y : 0.0; };
    // Example: only condition 1 given, so its label, lock and tick take row 2's authored places,
    // while rows 2 and 3 stay hidden.
    if (texts[0] && !texts[1] && !texts[2]) {
        for (auto [item, row2] : {std::pair<GameEngineNodeProtocol*, GameEngineNodeProtocol*>{labels[0], labels[1]},
                                  {locks[0], locks[1]}, {ticks[0], ticks[1]}})
            if (item && row2) dynamic_cast<CCNode*>(item)->setPosition(row2->initialPosition());
    } else if (texts[0] && texts[1] && !texts[2]) {
        GameEngineNodeProtocol* rows[3][3] = {{labels[0], locks[0], ticks[0]},
                                              {labels[1], locks[1], ticks[1]},
                                              {labels[2], locks[2], ticks[2]}};
        for (int row = 0; row < 2; ++row)
            for (int kind = 0; kind < 3; ++kind) {
                GameEngineNodeProtocol* item = rows[row][kind];
                GameEngineNodeProtocol* below = rows[row + 1][kind];
                // Example with rows authored at y 100, 80 and 60: row 1 moves to 90 and row 2 to
                // 70, each keeping its authored x.
                if (item && below) placeAtY(item, (rowY(item) + rowY(below)) / 2);
            }
    }

    const ccColor3B white{255, 255, 255};
    for (int i = 0; i < 3; ++i) {
        const bool shown = texts[i].has_value();
        if (labels[i]) {
            labels[i]->setVisible(shown);
            if (shown) labels[i]->setString(*texts[i]);
            labels[i]->setColor(white);
        }
        // A shown condition gets the lock when unmet and the tick when met; a hidden one gets
        // neither.
        showNode(locks[i], shown && !met[i]);
        showNode(ticks[i], shown && met[i]);
    }
    if (lbInfo1) {
        lbInfo1->setString(_bikeInfo ? _bikeInfo->infoText1() : std::string());
        lbInfo1->setColor(white);
    }
    if (lbInfo2) {
        lbInfo2->setString(_bikeInfo ? _bikeInfo->infoText2() : std::string());
        lbInfo2->setColor(white);
    }
    showBadges();
    // Blanks every node so that update()'s timed fades start from transparent; with animation off
    // the nodes keep their opacity.
    if (_shouldAnimate) setNodesOpacity(0);
    _updatingLockConditions = false;
    update();
}

void LrShopNode::update() {
    // A card without a bike counts as locked.
    const bool unlocked = _bikeInfo && _bikeInfo->isUnlocked();
    const uint8_t dim = unlocked ? 255 : kDim;
    const bool outside = _updateFromOutside;
    GameEngineLabel* labels[3] = {lbUnlock1, lbUnlock2, lbUnlock3};
    GameEngineSprite* locks[3] = {spLock1, spLock2, spLock3};
    auto set = [](CCNode* node, uint8_t opacity) {
        if (!node) return;
        node->stopAllActions();
        if (auto* item = dynamic_cast<GameEngineNodeProtocol*>(node)) item->setOpacity(opacity);
    };
    for (const Ref<CCNode>& ref : nodes()) {
        CCNode* node = ref.get();
        if (node == spPreviewLocked) {
            // The two previews swap almost at once, over 0.01 s, on either path.
            fadeTo(node, 0, 0.01, unlocked ? 0 : 255);
        } else if (node == spPreviewUnlocked) {
            fadeTo(node, 0, 0.01, unlocked ? 255 : 0);
        } else if (node == labels[0] || node == labels[1] || node == labels[2]) {
            // A condition label stays fully opaque while its lock shows; otherwise it takes kDim
            // from outside, or dim in the timed pass, which is full on an unlocked bike.
            const int i = node == labels[0] ? 0 : node == labels[1] ? 1 : 2;
            const bool unmet = locks[i] && locks[i]->visible();
            if (outside)
                fadeTo(node, 0, 0.01, unmet ? 255 : kDim);
            else
                fadeTo(node, 0.1, 0.2, unmet ? 255 : dim);
        } else if (node == locks[0] || node == locks[1] || node == locks[2]) {
            if (outside)
                set(node, dim);
            else
                fadeTo(node, 0.1, 0.2, dim);
        } else if (outside) {
            set(node, 255);
        } else {
            // Every other node fades to full after 0.1 s over 0.2 s; from outside, set() stops any
            // running fade and puts it at full at once.
            fadeTo(node, 0.1, 0.2, 255);
        }
    }
}

int32_t LrShopNode::hasHit(const CGPoint& point) {
    // Answers kHitSelect only when the tap lands on the card and its select button shows; every
    // other case answers kHitNone.
    if (!cardHit(point)) return kHitNone;
    return btnSelect && btnSelect->visible() ? kHitSelect : kHitNone;
}
