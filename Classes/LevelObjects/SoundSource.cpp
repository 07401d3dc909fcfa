/*
 * A looping sound placed in the level whose volume follows the player's distance. tick sets a
 * target gain, eases the real gain toward it, and starts or stops the stream around kAudibleGain.
 * allowedToRemove records the base's answer for tick, so the target is halved once the landscape
 * would drop the node. It agrees to removal only after the gain has faded below audible.
 */
#include "SoundSource.h"

#include <cmath>

#include "GameEngineDevice.h"
#include "GameHelper.h"
#include "Log.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> SoundSource::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<SoundSource>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

SoundSource::~SoundSource() {
    if (_snd) _snd->stop();
}

bool SoundSource::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _file.clear();
    _maxGain = 1;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    _gain = 0;
    _parentAllowedToRemove = false;
    if (_file.empty()) {
        VMLog("SoundSource: \"%s\" names no sound file", _name.c_str());
        return true;
    }
    _snd = GameEngineAudioStream::streamWithFile(_file);
    // A stream with no sound source is kept and only logged.
    if (!_snd->sndSource()) VMLog("SoundSource: no sound for \"%s\" (\"%s\")", _name.c_str(), _file.c_str());
    _snd->setGain(0);
    _snd->setLooping(true);
    return true;
}

const LandscapeParameterTable& SoundSource::soundSourceParameters() {
    using T = SoundSource;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"file", P::String, LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n._file = v.asString(); })},
            {"maxGain", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "SoundSource", "maxGain", n._maxGain);
             })},
        });
    return table;
}

void SoundSource::onCreate() {
    _parentAllowedToRemove = false;
    GameEngineLandscapeGameObject::onCreate();
}

void SoundSource::tick(double) {
    const CGPoint player = _gh->playerPosition();
    const float dx = float(_position.x) - float(player.x), dy = float(_position.y) - float(player.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    const float w = float(GameEngineDevice::Instance()->logicalScreenSize().width);
    // The target falls off linearly over one screen width. With maxGain 1, width 480 and distance
    // 120 it is 0.75. At 480 or more it is 0, and a NaN also lands on 0 on the next line.
    float target = w > 0 ? _maxGain * (1.0f - d / w) : 0.0f;
    if (!(target > 0)) target = 0;
    if (_parentAllowedToRemove) target *= 0.5f;
    // The gain moves 20% of the way per tick when rising and 5% when falling. From 0 toward a
    // target of 0.75, the first tick gives 0.15.
    const float k = _gain < target ? 0.8f : 0.95f;
    const float gain = _gain * k + target * (1.0f - k);
    if (_snd) {
        const bool playing = _snd->isPlaying();
        if (gain < kAudibleGain && playing) {
            _snd->stop();
            VMLog("SoundSource: \"%s\" stops", _name.c_str());
        } else if (gain >= kAudibleGain && !playing && _snd->play()) {
            VMLog("SoundSource: \"%s\" plays", _name.c_str());
        }
        _snd->setGain(gain);
    }
    _gain = gain;
}

bool SoundSource::allowedToRemove() {
    const bool base = GameEngineLandscapeGameObject::allowedToRemove();
    _parentAllowedToRemove = base;
    // Refusing removal until the gain is inaudible lets the halved target fade the sound out
    // first.
    return base && _gain < kAudibleGain;
}

void SoundSource::onRemove() {
    _gain = 0;
    if (_snd) {
        _snd->setGain(0);
        _snd->stop();
    }
    GameEngineLandscapeGameObject::onRemove();
}
