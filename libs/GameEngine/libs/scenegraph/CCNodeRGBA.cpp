/*
 * Implements the cascade helpers that every CCRGBACascading node calls, and the creation of the
 * plain colour node. A parent's displayed value reaches a child only when the parent implements
 * CCRGBAProtocol and has that cascade switched on. The helpers read that value upward from the
 * parent and push updates downward to the children.
 */
#include "CCNodeRGBA.h"

#include "CCArray.h"
#include "Prefetch.h"

namespace ccRGBACascade {

uint8_t parentOpacity(const CCNode* node) {
    auto* parent = dynamic_cast<CCRGBAProtocol*>(node->parent());
    return parent && parent->isCascadeOpacityEnabled() ? parent->displayedOpacity() : 255;
}

ccColor3B parentColor(const CCNode* node) {
    auto* parent = dynamic_cast<CCRGBAProtocol*>(node->parent());
    return parent && parent->isCascadeColorEnabled() ? parent->displayedColor() : ccWHITE;
}

// Example: a real value of 200 and a parent value of 128 give 25600 / 255.0 = 100.39, which
// truncates to 100. A parent value of 255 leaves the real value unchanged.
VM_TICK_CODE uint8_t multiply(uint8_t real, uint8_t parent) { return static_cast<uint8_t>((real * parent) / 255.0); }

void pushOpacityToChildren(CCNode* node, uint8_t displayedOpacity) {
    CCArray* children = node->children();
    // A node that never had a child has a null array, so nothing is pushed.
    if (!children) return;
    ccArray* arr = children->data;
    for (size_t i = 0; i < arr->count; ++i) {
        if (auto* child = dynamic_cast<CCRGBAProtocol*>(arr->items[i])) child->updateDisplayedOpacity(displayedOpacity);
    }
}

void pushColorToChildren(CCNode* node, const ccColor3B& displayedColor) {
    CCArray* children = node->children();
    if (!children) return;
    ccArray* arr = children->data;
    for (size_t i = 0; i < arr->count; ++i) {
        if (auto* child = dynamic_cast<CCRGBAProtocol*>(arr->items[i])) child->updateDisplayedColor(displayedColor);
    }
}

}  // namespace ccRGBACascade

Ref<CCNodeRGBA> CCNodeRGBA::node() {
    Ref<CCNodeRGBA> n(new CCNodeRGBA());
    if (!n->init()) return nullptr;
    return n;
}

bool CCNodeRGBA::init() {
    if (!CCNode::init()) return false;
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    _cascadeOpacityEnabled = _cascadeColorEnabled = false;
    return true;
}
