/*
 * Runs the scale-and-callback sequences that give menu buttons and tiles their press feedback.
 * Each call queues one sequence on the node, and a null node gets nothing. In the click sequence
 * the unlock callback fires before the action, so the screen already accepts the next press when
 * its action runs.
 */
#include "LrClickFeedback.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCNode.h"

void LrClickFeedback::run(CCNode* node, Object* screen, float scale, SEL_CallFunc unlockTouch, SEL_CallFunc action) {
    if (!node) return;
    node->runAction(CCSequence::actions({CCScaleTo::actionWithDuration(0.1, scale).get(),
                                         CCScaleTo::actionWithDuration(0.1, 1.0f).get(),
                                         CCDelayTime::actionWithDuration(0.1).get(),
                                         CCCallFunc::actionWithTarget(screen, unlockTouch).get(),
                                         CCCallFunc::actionWithTarget(screen, action).get()})
                        .get());
}

void LrClickFeedback::pulse(CCNode* node, Object* screen, SEL_CallFunc action) {
    if (!node) return;
    // Without an action only the two scale steps run, and screen is not used.
    if (!action) {
        node->runAction(CCSequence::actionOne(CCScaleTo::actionWithDuration(0.2, 1.2f).get(),
                                              CCScaleTo::actionWithDuration(0.2, 1.0f).get())
                            .get());
        return;
    }
    node->runAction(CCSequence::actions({CCScaleTo::actionWithDuration(0.2, 1.2f).get(),
                                         CCScaleTo::actionWithDuration(0.2, 1.0f).get(),
                                         CCCallFunc::actionWithTarget(screen, action).get()})
                        .get());
}
