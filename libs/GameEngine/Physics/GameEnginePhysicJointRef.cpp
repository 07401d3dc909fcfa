/*
 * Every joint reference holding a non-null joint sits in one global doubly linked list, and gCount
 * counts the linked entries. jointDestroyed walks that list and clears each reference to the
 * destroyed joint.
 */
#include "GameEnginePhysicJointRef.h"

namespace {
GameEnginePhysicJointRef* gHead = nullptr;
int gCount = 0;
}  // namespace

void GameEnginePhysicJointRef::reset(b2Joint* joint) {
    // Resetting to the same joint returns early, so the reference is not unlinked and linked again
    // and gCount stays correct.
    if (joint == _joint) return;
    unlink();
    _joint = joint;
    if (_joint) link();
}

void GameEnginePhysicJointRef::link() {
    _prev = nullptr;
    _next = gHead;
    if (gHead) gHead->_prev = this;
    gHead = this;
    _linked = true;
    ++gCount;
}

void GameEnginePhysicJointRef::unlink() {
    if (!_linked) return;
    if (_prev) _prev->_next = _next;
    else gHead = _next;
    if (_next) _next->_prev = _prev;
    _prev = _next = nullptr;
    _linked = false;
    --gCount;
}

void GameEnginePhysicJointRef::jointDestroyed(b2Joint* joint) {
    if (!joint) return;
    GameEnginePhysicJointRef* r = gHead;
    while (r) {
        // The next entry is saved before unlink, because unlink clears _next.
        GameEnginePhysicJointRef* next = r->_next;
        if (r->_joint == joint) {
            r->unlink();
            r->_joint = nullptr;
        }
        r = next;
    }
}

// The number of references currently linked, meaning those holding a joint.
int GameEnginePhysicJointRef::liveCount() { return gCount; }
