/*
 * Builds the page-turn transition and runs it. The direction is stored before the base initialiser
 * runs, so the scene order already knows which scene turns. On entering, a 3D page-turn action
 * runs on a direction-dependent grid: forwards on the outgoing scene, backwards time-reversed on
 * the incoming scene. Each sequence then calls finish and stops the grid.
 */
#include "CCTransitionPageTurn.h"

#include "CCActionGrid.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionPageTurn3D.h"
#include "CCDirector.h"

Ref<CCTransitionPageTurn> CCTransitionPageTurn::transitionWithDuration(double duration, CCScene* scene,
                                                                       bool backwards) {
    Ref<CCTransitionPageTurn> transition(new CCTransitionPageTurn());
    if (!transition->initWithDuration(duration, scene, backwards)) return nullptr;
    return transition;
}

bool CCTransitionPageTurn::initWithDuration(double duration, CCScene* scene, bool backwards) {
    _back = backwards;
    return CCTransitionScene::initWithDuration(duration, scene);
}

void CCTransitionPageTurn::sceneOrder() { _inSceneOnTop = _back; }

void CCTransitionPageTurn::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = CCDirector::sharedDirector()->winSize();
    // 16 x 12 cells on a landscape window, else 12 x 16.
    const CGSize gridSize = s.width > s.height ? CGSizeMake(16, 12) : CGSizeMake(12, 16);
    Ref<CCActionInterval> turn = actionWithSize(gridSize);
    Ref<CCCallFunc> finishCall =
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::finish));
    // The grid is stopped as the last step, after finish has reset both scenes.
    if (!_back) {
        // With no outgoing scene no action is started here, so nothing on this path calls finish.
        if (_outScene)
            _outScene->runAction(CCSequence::actions({turn.get(), finishCall.get(), CCStopGrid::action().get()}));
    } else {
        // The incoming scene is kept hidden until the sequence's first step shows it, which
        // happens as the reversed turn begins.
        _inScene->setVisible(false);
        _inScene->runAction(CCSequence::actions(
            {CCShow::action().get(), turn.get(), finishCall.get(), CCStopGrid::action().get()}));
    }
}

Ref<CCActionInterval> CCTransitionPageTurn::actionWithSize(const CGSize& size) {
    Ref<CCActionInterval> turn = CCPageTurn3D::actionWithDuration(_duration, size);
    // Reversed, the page starts fully curled and uncurls over the same duration.
    if (_back) return CCReverseTime::actionWithAction(turn);
    return turn;
}
