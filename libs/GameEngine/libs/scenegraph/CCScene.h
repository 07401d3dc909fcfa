#pragma once
// The root node of a drawn tree; the director runs one scene at a time. A
// scene takes the window size, is placed by its lower-left corner and turns
// about its centre.

#include "CCNode.h"

class CCScene : public CCNode {
public:
    static Ref<CCScene> node();
    bool init() override;
};
