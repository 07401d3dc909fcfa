#pragma once
// Draws its children only where its stencil node draws (or, inverted, only
// where it does not). The stencil is any node tree; it is never shown, it
// only marks pixels in one bit of the GL stencil buffer. Clipping nodes nest:
// each level takes the next bit, and a child is drawn only where the bits of
// all enclosing clipping nodes are set. With an alpha threshold below 1 the
// stencil marks only pixels whose texture alpha is above it.
//
// Without a stencil buffer, or nested deeper than its bits allow, the node
// draws its children unclipped (by itself; enclosing nodes still clip).
// Main thread only: the bit in use is process-wide.

#include "CCNode.h"

class CCClippingNode : public CCNode {
public:
    static Ref<CCClippingNode> clippingNode();
    static Ref<CCClippingNode> clippingNodeWithStencil(CCNode* stencil);

    // initWithStencil(nullptr).
    bool init() override;
    // The first clipping node made asks GL for the depth of the stencil buffer.
    virtual bool initWithStencil(CCNode* stencil);

    // The stencil enters after the node and exits before it.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    void visit() override;

    CCNode* stencil() const { return _stencil; }
    void setStencil(CCNode* stencil) { _stencil = stencil; }
    // Stencil pixels count only where their alpha is above this; 1 counts
    // every drawn pixel. Below 1 the stencil tree gets the alpha-test program,
    // which it keeps.
    float alphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    bool inverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

private:
    Ref<CCNode> _stencil;
    float _alphaThreshold = 1.0f;
    bool _inverted = false;
};
