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
};
