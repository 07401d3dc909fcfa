#include "LevelObjectClasses.h"

#include "Bird.h"
#include "BreakStrength.h"
#include "Bridge.h"
#include "CameraFactor.h"
#include "GameEngineLandscapeClasses.h"
#include "Goal.h"
#include "GravityChanger.h"
#include "PhysicDummy.h"
#include "RubeModel.h"
#include "ScreenPosition.h"
#include "Water.h"
#include "Woodplank.h"

void LevelObjectClasses::registerClasses() {
    using K = GameEngineLandscapeClasses::Kind;
    GameEngineLandscapeClasses::registerNodeClass(
        {"Goal", K::Sprite, &Goal::nodeWithDict, &GameEngineLandscapeSprite::spriteParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"ScreenPosition", K::Object, &ScreenPosition::nodeWithDict, &ScreenPosition::screenPositionParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"CameraFactor", K::Object, &CameraFactor::nodeWithDict, &CameraFactor::cameraFactorParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"GravityChanger", K::Object, &GravityChanger::nodeWithDict, &GravityChanger::gravityChangerParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"BreakStrength", K::Object, &BreakStrength::nodeWithDict, &BreakStrength::breakStrengthParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"PhysicDummy", K::Object, &PhysicDummy::nodeWithDict, &PhysicDummy::physicDummyParameters()});
    RubeModel::registerNodeClass();
    GameEngineLandscapeClasses::registerNodeClass({"Bird", K::Sprite, &Bird::nodeWithDict, &Bird::birdParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Water", K::Object, &Water::nodeWithDict, &Water::waterParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Bridge", K::Object, &Bridge::nodeWithDict, &GameEngineLandscapeGameObject::objectParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Woodplank", K::Sprite, &Woodplank::nodeWithDict, &GameEngineLandscapeSprite::spriteParameters()});
}
