#pragma once
// The click feedback of the menu screens: the pressed node scales to the
// given factor in 0.1 s and back to 1.0 in 0.1 s; after a further 0.1 s the
// screen's touch lock is cleared and then its action runs. The screen sets
// its lock itself before starting the feedback.

#include "Selectors.h"

class CCNode;
class Object;

class LrClickFeedback {
public:
    static void run(CCNode* node, Object* screen, float scale, SEL_CallFunc unlockTouch, SEL_CallFunc action);
    // The tapped tile's pulse: scale to 1.2 in 0.2 s and back to 1.0 in
    // 0.2 s, then the screen's action (when one is given).
    static void pulse(CCNode* node, Object* screen, SEL_CallFunc action);
};
