#pragma once
// The box figure shared by the Simple and Side ragdolls: part centres, sizes
// and joint anchors in multiples of the figure scale s, from the head's
// centre; sizes are half widths in points.

struct RagdollBoxPart {
    float cx, cy;  // centre, x s from the head
    float hw, hh;  // half sizes, x s
    float densityFactor;
};

struct RagdollFigureJoint {
    int slot;
    int name;          // GameEngineCharacterRagdoll::NamedJoint
    int partA, partB;  // indices into the parts (12, 13: the feet)
    float ax, ay;      // anchor, x s from the head
    float lower, upper;
};
