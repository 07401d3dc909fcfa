/*
 * Fills the level loader's registry with the game's level-object classes. Each entry gives the
 * class name as level files write it and whether its node is a sprite or a plain object. It also
 * gives the factory that builds a node from its dictionary and the parameter table of Keys the
 * node accepts. The tables are static locals built on their first call, so every registration of a
 * class shares one table.
 */
#include "LevelObjectClasses.h"

#include "Animation.h"
#include "Bird.h"
#include "BreakStrength.h"
#include "Bridge.h"
#include "CameraFactor.h"
#include "Chamois.h"
#include "Crumble.h"
#include "DynamicEx.h"
#include "Emitter.h"
#include "GameEngineLandscapeClasses.h"
#include "Goal.h"
#include "GravityChanger.h"
#include "PhysicDummy.h"
#include "PlantMover.h"
#include "RubeModel.h"
#include "ScreenPosition.h"
#include "SoundSource.h"
#include "Trigger.h"
#include "Water.h"
#include "Waving.h"
#include "Woodplank.h"

void LevelObjectClasses::registerClasses() {
    using K = GameEngineLandscapeClasses::Kind;
    // Classes with no Keys of their own register the base table they inherit. Goal, Woodplank and
    // Chamois take the generic sprite table, so a level can set only the sprite's Keys on them.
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
    // RubeModel makes its own entry, with a name, an object kind, its factory and its table, just
    // as the lines around it do.
    RubeModel::registerNodeClass();
    GameEngineLandscapeClasses::registerNodeClass({"Bird", K::Sprite, &Bird::nodeWithDict, &Bird::birdParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Water", K::Object, &Water::nodeWithDict, &Water::waterParameters()});
    // Bridge takes only the generic object table, so nothing bridge-specific can be set through
    // Keys.
    GameEngineLandscapeClasses::registerNodeClass(
        {"Bridge", K::Object, &Bridge::nodeWithDict, &GameEngineLandscapeGameObject::objectParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Woodplank", K::Sprite, &Woodplank::nodeWithDict, &GameEngineLandscapeSprite::spriteParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"PlantMover", K::Sprite, &PlantMover::nodeWithDict, &PlantMover::plantMoverParameters()});
    GameEngineLandscapeClasses::registerNodeClass({"Waving", K::Sprite, &Waving::nodeWithDict, &Waving::wavingParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Animation", K::Object, &Animation::nodeWithDict, &Animation::animationParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"Chamois", K::Sprite, &Chamois::nodeWithDict, &GameEngineLandscapeSprite::spriteParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"SoundSource", K::Object, &SoundSource::nodeWithDict, &SoundSource::soundSourceParameters()});
    GameEngineLandscapeClasses::registerNodeClass({"Emitter", K::Object, &Emitter::nodeWithDict, &Emitter::emitterParameters()});
    GameEngineLandscapeClasses::registerNodeClass({"Trigger", K::Object, &Trigger::nodeWithDict, &Trigger::triggerParameters()});
    GameEngineLandscapeClasses::registerNodeClass(
        {"DynamicEx", K::Sprite, &DynamicEx::nodeWithDict, &DynamicEx::dynamicExParameters()});
    GameEngineLandscapeClasses::registerNodeClass({"Crumble", K::Object, &Crumble::nodeWithDict, &Crumble::crumbleParameters()});
}
