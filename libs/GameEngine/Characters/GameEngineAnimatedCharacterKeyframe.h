#pragma once
// One keyframe slot of a character component: the pose at slot i x FrameTime,
// its image and its physics settings.

#include <string>

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "Geometry.h"
#include "Ref.h"

struct GameEngineAnimatedCharacterKeyframe {
    bool valid = false;
    CGPoint position{0, 0};
    CGPoint scale{1, 1};
    float rotation = 0;
    Ref<CCTexture2D> texture;
    Ref<CCSpriteFrame> frame;
    CGPoint anchorPoint{0, 0};
    CGPoint defaultAnchorPoint{0, 0};
    CGPoint anchorPointInPixels{0, 0};
    CGPoint physicSize{0, 0};
    CGPoint physicPosition{0, 0};
    int physicType = 0;
    float density = 0, restitution = 0, friction = 0;
    bool hasJoint = false;
    CGPoint jointPosition{0, 0};
    bool hasLimit = false;
    float lowerLimit = 0, upperLimit = 0;
    int categoryBits = 0, maskBits = 0, groupIndex = 0;
    std::string spriteName;
    float userVal1 = 0, userVal2 = 0;
};
