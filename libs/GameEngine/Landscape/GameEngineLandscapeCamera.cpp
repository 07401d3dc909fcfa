/*
 * Builds a camera node from a level dictionary using the object node's keys plus a move duration.
 * From the node's rectangle it derives the corner and the scale a camera would use to frame that
 * rectangle.
 */
#include "GameEngineLandscapeCamera.h"

#include "GameEngineDevice.h"

Ref<GameEngineLandscapeNode> GameEngineLandscapeCamera::nodeWithDict(const Value& dict,
                                                                     GameEngineLandscape* landscape) {
    auto node = makeRef<GameEngineLandscapeCamera>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool GameEngineLandscapeCamera::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!initWithDictType(dict, kLandscapeNodeTypeObject, landscape)) return false;
    readObjectKeys(dict);
    // The camera has no parameter table of its own, so parseTags applies the object node's table
    // here.
    parseTags(dict);
    _cameraMoveDuration = dict["moveDuration"].floatValue();
    return true;
}

CGPoint GameEngineLandscapeCamera::cameraPosition() const {
    // The position is the rectangle's centre, so subtracting half the size gives its lower-left
    // corner: centre (300, 200) and size 480 by 320 give (60, 40).
    CGPoint p{_position.x - _size.width * 0.5, _position.y - _size.height * 0.5};
    if (GameEngineDevice::Instance()->is4InchDevice()) p.x -= 88;
    return p;
}

// A zero width yields 0 instead of dividing by zero; a width of 240 gives a scale of 2.
float GameEngineLandscapeCamera::cameraScale() const { return _size.width != 0 ? float(480.0 / _size.width) : 0.f; }
