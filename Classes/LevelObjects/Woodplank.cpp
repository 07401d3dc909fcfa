/*
 * Gives a physics-driven plank a looping rattle. The stream is opened at gain 0 in init and
 * started at gain 0 in onCreate. Each tick eases the gain toward a target computed from the body's
 * turn rate and the player's distance. While the gain is above kLoudGain the landscape is refused
 * removal. The stream is stopped on removal and in the destructor.
 */
#include "Woodplank.h"

#include <cmath>

#include "GameEngineAudio.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameHelper.h"
#include "Log.h"

Ref<GameEngineLandscapeNode> Woodplank::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Woodplank>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Woodplank::~Woodplank() {
    if (_audio) _audio->stop();
    _audio = nullptr;
    // Unlinks the physics object from this node before the reference to it is dropped.
    if (_physicObject) _physicObject->setSprite(nullptr);
    _physicObject = nullptr;
}

bool Woodplank::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!GameEngineLandscapeSprite::initWithDict(dict, landscape)) return false;
    _audio = GameEngineAudioStream::streamWithFile("woodRattle.wav");
    _audio->setLooping(true);
    _audio->setGain(0);
    GameEngineAudio::Instance()->preloadEffect("woodRattle.wav");
    _gh = GameHelper::Instance();
    return true;
}

float Woodplank::targetGain(float angularSpeed, float distance) {
    GameEngineMath* math = GameEngineMath::Instance();
    const float v = std::fabs(angularSpeed);
    float target = 0;
    // Turn rates above 0.01 are scaled from the range 0.01..1 onto 0.175..0.5 and capped at
    // kMaxGain; slower turns give 0.
    if (v > 0.01f) target = std::fmin(kMaxGain, math->scaleValueWithSourceClamped(v, 0.01f, 1.0f, 0.175f, 0.5f));
    // Beyond 100 points the gain is multiplied by a factor scaled from distances 100..450 onto
    // 0.5..0, so just past 100 points the gain roughly halves.
    if (distance > 100) target *= math->scaleValueWithSourceClamped(distance, 100, 450, 0.5f, 0);
    return target;
}

void Woodplank::onCreate() {
    GameEngineLandscapeSprite::onCreate();
    // Angular damping 2 makes a pushed plank slow its turn, and with it the rattle.
    if (_physicObject && _physicObject->body()) _physicObject->body()->SetAngularDamping(2);
    _audioGain = 0;
    _audio->setGain(0);
    // The stream plays from creation on; ticks change only its gain.
    _audio->play();
}

void Woodplank::tick(double dt) {
    // The node follows its body.
    GameEngineLandscapeSprite::tick(dt);
    float target = 0;
    if (_physicObject && _physicObject->hasBody()) {
        const CGPoint p = _physicObject->getPosition(), player = _gh->playerPosition();
        const float dx = float(p.x) - float(player.x), dy = float(p.y) - float(player.y);
        target = targetGain(_physicObject->getAngularVelocity(), std::sqrt(dx * dx + dy * dy));
    }
    const bool wasLoud = _audioGain > kLoudGain;
    // Each tick moves a fifth of the way to the target. From 0 toward 0.5, the gain goes 0.1 (not
    // yet loud) and then 0.18 (loud).
    float gain = 0.8f * _audioGain + 0.2f * target;
    // The fade would creep towards 0 for hundreds of frames; below hearing
    // it ends at 0, and the stream hears of a gain only when it changes.
    if (gain < kSilentGain) gain = 0;
    if (gain != _audioGain) _audio->setGain(gain);
    _audioGain = gain;
    // Logs only when the gain crosses kLoudGain, not on every tick.
    if (wasLoud != (_audioGain > kLoudGain))
        VMLog("Woodplank %s: rattle %s", _name.c_str(), wasLoud ? "faded" : "loud");
}

// A plank still rattling loudly is kept until its gain has faded to kLoudGain or below.
bool Woodplank::allowedToRemove() { return GameEngineLandscapeSprite::allowedToRemove() && _audioGain <= kLoudGain; }

void Woodplank::onRemove() {
    _audio->stop();
    GameEngineLandscapeSprite::onRemove();
}
