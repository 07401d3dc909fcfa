#pragma once
// Owns every running action. For each target it keeps the list of the
// target's running actions and a paused flag; once per frame update() steps
// every action of every unpaused target, stops those that report done and
// drops them. Actions may add and remove actions (their own included) and
// pause targets from inside their own step, update or stop; the walk stays
// correct.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "CCScheduler.h"
#include "Ref.h"

class CCAction;
struct ccArray;

class CCActionManager : public Object, public CCUpdatable {
public:
    CCActionManager() = default;
    ~CCActionManager() override;
    CCActionManager(const CCActionManager&) = delete;
    CCActionManager& operator=(const CCActionManager&) = delete;

    std::string description() const override;

    // Starts the action on the target. The paused flag applies only when the
    // target has no record yet.
    void addAction(CCAction* action, Object* target, bool paused);
    void removeAllActions();
    // None of the removals sends stop to the actions it removes.
    void removeAllActionsFromTarget(Object* target);
    void removeAction(CCAction* action);
    // Removes the first action of the target with the tag.
    void removeActionByTag(int64_t tag, Object* target);
    CCAction* getActionByTag(int64_t tag, Object* target);
    // Actions in the target's list, paused or not.
    uint64_t numberOfRunningActionsInTarget(Object* target);

    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    // Pauses every running target and returns exactly those it paused.
    std::vector<Ref<Object>> pauseAllRunningActions();
    void resumeTargets(const std::vector<Ref<Object>>& targets);

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static CCActionManager* sharedManager();

    // The frame walk.
    void update(double dt) override;

private:
    struct HashElement {
        ccArray* actions = nullptr;
        uint64_t actionIndex = 0;
        bool currentActionSalvaged = false;
        bool paused = false;
        Object* target = nullptr;  // retained while the record exists
        CCAction* currentAction = nullptr;
        HashElement* prev = nullptr;  // creation order
        HashElement* next = nullptr;
    };

    HashElement* find(const Object* target) const;
    void deleteHashElement(HashElement* element);
    void actionAllocWithHashElement(HashElement* element);
    void removeActionAtIndex(uint64_t index, HashElement* element);

    std::unordered_map<const Object*, HashElement*> _targets;
    HashElement* _first = nullptr;
    HashElement* _last = nullptr;
    HashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    // Records the running walks go to next; deleting one of them moves the
    // cursor on, so a record freed by a side effect is never visited.
    HashElement* _updateNext = nullptr;
    HashElement* _removeAllNext = nullptr;
};
