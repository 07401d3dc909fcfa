/*
 * Keeps one record per target that has actions. Records sit in a doubly linked list, ordered by
 * when their target first got an action, and _targets maps each target to its record for lookup.
 * Each record retains its target and holds an array of that target's actions. update walks the
 * list each frame, steps every action of each unpaused target, and stops and removes finished
 * ones. Actions may add or remove actions while being stepped, so removing the action or record in
 * use is put off through the salvaged flags, and deleteHashElement keeps the cursors _updateNext
 * and _removeAllNext valid.
 */
#include "CCActionManager.h"
#include "Prefetch.h"

#include "Assert.h"
#include "CCAction.h"
#include "CCNode.h"
#include "Log.h"
#include "Support/ccCArray.h"

// Removing everything drops the retain that each record holds on its target.
CCActionManager::~CCActionManager() { removeAllActions(); }

std::string CCActionManager::description() const {
    return stringWithFormat("<%s = %p>", className().c_str(), static_cast<const void*>(this));
}

CCActionManager::HashElement* CCActionManager::find(const Object* target) const {
    if (_targets.empty()) return nullptr;
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : it->second;
}

void CCActionManager::deleteHashElement(HashElement* e) {
    // Unlink first: releasing the actions or the target may call back here.
    if (_updateNext == e) _updateNext = e->next;
    if (_removeAllNext == e) _removeAllNext = e->next;
    if (e->prev) e->prev->next = e->next; else _first = e->next;
    if (e->next) e->next->prev = e->prev; else _last = e->prev;
    _targets.erase(e->target);
    if (_currentTarget == e) _currentTarget = nullptr;
    // The actions and the target are read out before the record is freed. The target is released
    // last, once the record is gone from every structure.
    ccArray* actions = e->actions;
    Object* target = e->target;
    delete e;
    ccArrayDestroy(actions);
    target->release();
}

// Called before every append, so ccArrayAppendUnchecked always has room: the first array holds 4,
// and a full one doubles, from 4 to 8 on the fifth action.
void CCActionManager::actionAllocWithHashElement(HashElement* e) {
    if (!e->actions)
        e->actions = ccArrayAllocate(4);
    else if (e->actions->count == e->actions->capacity)
        ccArrayDoubleCapacity(e->actions);
}

void CCActionManager::removeActionAtIndex(uint64_t index, HashElement* e) {
    Object* action = e->actions->items[index];
    if (action == e->currentAction && !e->currentActionSalvaged) {
        // Kept alive until its own step returns.
        e->currentAction->retain();
        e->currentActionSalvaged = true;
    }
    ccArrayRemoveAt(e->actions, index);
    // Wraps below 0 on purpose: the walk's increment brings it back, so the
    // action that moved into the freed place is stepped next.
    if (e->actionIndex >= index) e->actionIndex--;
    // If update is walking this record, it is only marked here, and update deletes it once the
    // walk ends.
    if (e->actions->count == 0) {
        if (_currentTarget == e)
            _currentTargetSalvaged = true;
        else
            deleteHashElement(e);
    }
}

VM_TICK_CODE void CCActionManager::pauseTarget(Object* target) {
    if (HashElement* e = find(target)) e->paused = true;
}

VM_TICK_CODE void CCActionManager::resumeTarget(Object* target) {
    if (HashElement* e = find(target)) e->paused = false;
}

// Returns only the targets this call paused, so resumeTargets undoes exactly that and a target
// paused beforehand stays paused. The reserve of 50 is only a capacity hint.
std::vector<Ref<Object>> CCActionManager::pauseAllRunningActions() {
    std::vector<Ref<Object>> paused;
    paused.reserve(50);
    for (HashElement* e = _first; e; e = e->next) {
        if (!e->paused) {
            e->paused = true;
            paused.emplace_back(e->target);
        }
    }
    return paused;
}

void CCActionManager::resumeTargets(const std::vector<Ref<Object>>& targets) {
    for (const auto& target : targets) resumeTarget(target);
}

void CCActionManager::addAction(CCAction* action, Object* target, bool paused) {
    VM_ASSERT(action, "Argument action must be non-nil");
    VM_ASSERT(target, "Argument target must be non-nil");
    HashElement* e = find(target);
    // A record is made on a target's first action. paused takes effect only then; an existing
    // record keeps its own pause state.
    if (!e) {
        e = new HashElement();
        // The node learns that it has actions here (see CCNode::markScheduled).
        if (auto* node = dynamic_cast<CCNode*>(target)) node->markScheduled();
        e->paused = paused;
        // One retain per record, matched by the release in deleteHashElement.
        target->retain();
        e->target = target;
        e->prev = _last;
        if (_last) _last->next = e; else _first = e;
        _last = e;
        _targets.emplace(target, e);
    }
    actionAllocWithHashElement(e);
    VM_ASSERT(!ccArrayHasObject(e->actions, action), "runAction: Action already running");
    ccArrayAppendUnchecked(e->actions, action);
    action->startWithTarget(target);
}

void CCActionManager::removeAllActions() {
    // The cursor is saved and restored, so a nested call made while removing does not disturb the
    // outer walk.
    HashElement* saved = _removeAllNext;
    for (HashElement* e = _first; e; e = _removeAllNext) {
        _removeAllNext = e->next;
        removeAllActionsFromTarget(e->target);
    }
    _removeAllNext = saved;
}

void CCActionManager::removeAllActionsFromTarget(Object* target) {
    if (!target) return;
    HashElement* e = find(target);
    if (!e) return;
    // The action being stepped is retained before everything is released, but only if it is still
    // in the array, so its own step can finish.
    if (e->currentAction && !e->currentActionSalvaged && ccArrayHasObject(e->actions, e->currentAction)) {
        e->currentAction->retain();
        e->currentActionSalvaged = true;
    }
    ccArrayReleaseAll(e->actions);
    if (_currentTarget == e)
        _currentTargetSalvaged = true;
    else
        deleteHashElement(e);
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;
    // Looked up through originalTarget, so an action whose target has no record is ignored.
    HashElement* e = find(action->originalTarget());
    if (!e || !e->actions) return;
    size_t i = ccArrayFindIndex(e->actions, action);
    if (i != kCCArrayNotFound) removeActionAtIndex(i, e);
}

void CCActionManager::removeActionByTag(int64_t tag, Object* target) {
    VM_ASSERT(tag != -1, "Invalid tag");
    VM_ASSERT(target, "Target should be ! nil");
    HashElement* e = find(target);
    if (!e || !e->actions) return;
    size_t limit = e->actions->count;
    for (size_t i = 0; i < limit; ++i) {
        auto* a = static_cast<CCAction*>(e->actions->items[i]);
        if (a->tag() == tag && a->originalTarget() == target) {
            removeActionAtIndex(i, e);
            // Only the first match is removed; the break also stops the loop from reading past the
            // shrunk array.
            break;
        }
    }
}

// Unlike removeActionByTag, this does not check originalTarget; it returns the first action with
// the tag.
CCAction* CCActionManager::getActionByTag(int64_t tag, Object* target) {
    VM_ASSERT(tag != -1, "Invalid tag");
    HashElement* e = find(target);
    if (!e || !e->actions) return nullptr;
    for (size_t i = 0; i < e->actions->count; ++i) {
        auto* a = static_cast<CCAction*>(e->actions->items[i]);
        if (a->tag() == tag) return a;
    }
    return nullptr;
}

uint64_t CCActionManager::numberOfRunningActionsInTarget(Object* target) {
    HashElement* e = find(target);
    return e && e->actions ? e->actions->count : 0;
}

void CCActionManager::update(double dt) {
    HashElement* savedNext = _updateNext;
    for (HashElement* e = _first; e; e = _updateNext) {
        _currentTarget = e;
        _currentTargetSalvaged = false;
        if (!e->paused) {
            // The count is read again on each round, so actions added or removed by a step are
            // taken into account.
            for (e->actionIndex = 0; e->actions && e->actionIndex < e->actions->count; e->actionIndex++) {
                auto* action = static_cast<CCAction*>(e->actions->items[e->actionIndex]);
                e->currentAction = action;
                e->currentActionSalvaged = false;
                action->step(dt);
                if (e->currentActionSalvaged) {
                    // Removed during its own step: drop the keep-alive retain.
                    e->currentAction = nullptr;
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    // If stop removed the action, removeAction finds nothing and the keep-alive
                    // retain is dropped here. Otherwise removeAction removes it, and clearing
                    // currentAction first keeps it from taking a new keep-alive retain.
                    bool removedInStop = e->currentActionSalvaged;
                    e->currentAction = nullptr;
                    removeAction(action);
                    if (removedInStop) action->release();
                }
                e->currentAction = nullptr;
            }
        }
        // The successor is taken after the walk: a record created meanwhile is
        // visited in this pass, one deleted meanwhile is not.
        _updateNext = e->next;
        // A target that got new actions during its walk keeps its record, even though it was
        // marked salvaged.
        if (_currentTargetSalvaged && e->actions->count == 0) {
            _currentTarget = nullptr;
            deleteHashElement(e);
        }
    }
    _currentTarget = nullptr;
    // Restoring the saved cursor lets an outer update that called this one continue its walk where
    // it was.
    _updateNext = savedNext;
}
