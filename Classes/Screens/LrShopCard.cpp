/*
 * Opacity helpers shared by the garage cards: a direct set over the card's nodes, used to blank
 * them before a fade-in, and a delayed fade.
 */
#include "LrShopCard.h"

#include "CCActionInterval.h"
#include "GameEngineNodeProtocol.h"

void LrShopCard::setNodesOpacity(uint8_t opacity) {
    for (const Ref<CCNode>& node : nodes())
        if (auto* menuNode = dynamic_cast<GameEngineNodeProtocol*>(node.get())) menuNode->setOpacity(opacity);
}

void LrShopCard::fadeTo(CCNode* node, double delay, double duration, uint8_t opacity) {
    if (!node) return;
    // Stopping first lets a new fade replace a pending one instead of both acting on the opacity.
    node->stopAllActions();
    if (delay <= 0) {
        node->runAction(CCFadeTo::actionWithDuration(duration, opacity).get());
        return;
    }
    node->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(delay).get(),
                                          CCFadeTo::actionWithDuration(duration, opacity).get())
                        .get());
}
