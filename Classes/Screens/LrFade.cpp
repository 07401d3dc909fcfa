/*
 * Starts opacity actions on every node a menu layer lists, one sequence per node, and returns at
 * once; a null layer is ignored.
 */
#include "LrFade.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineNodeProtocol.h"

void LrFade::fadeInNodes(GameEngineMenuLayer* layer) {
    if (!layer) return;
    // The list is copied first, so the loop does not depend on the layer's own vector while the
    // actions start.
    for (const Ref<CCNode>& node : std::vector<Ref<CCNode>>(layer->nodes())) {
        // Only nodes with the protocol are set to 0 first; any other node fades in from its
        // current opacity.
        if (auto* menuNode = dynamic_cast<GameEngineNodeProtocol*>(node.get())) menuNode->setOpacity(0);
        node->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(0.1).get(),
                                              CCFadeTo::actionWithDuration(0.2, 255).get())
                            .get());
    }
}

void LrFade::fadeOutNodes(GameEngineMenuLayer* layer, double duration) {
    if (!layer) return;
    for (const Ref<CCNode>& node : std::vector<Ref<CCNode>>(layer->nodes()))
        node->runAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(0).get(),
                                              CCFadeTo::actionWithDuration(duration, 0).get())
                            .get());
}
