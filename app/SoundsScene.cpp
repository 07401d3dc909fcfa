// Test scene "sounds": plays every sound of the bundle in turn, one slot of
// kSlotSeconds each (real time), the way the game plays it: effects once,
// loops and engines on a looping stream, music on the music channel. Each
// sound plays for kSoundSeconds and the rest of its slot is silent, so a
// listener (or a test reading a recording whose clock drifts a little from
// the game's) can tell one slot from the next. The file's name shows while it
// plays; after the last slot all is silent.

#include <chrono>
#include <vector>

#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "GameEngineAudio.h"
#include "GameEngineAudioStream.h"
#include "Log.h"
#include "TestScene.h"

namespace {

constexpr double kSlotSeconds = 0.5;
constexpr double kSoundSeconds = 0.3;

enum class Play { Effect, Stream, Music };

struct Slot {
    const char* file;
    Play play;
};

const Slot kSlots[] = {
    {"buzz.wav", Play::Effect}, {"click.wav", Play::Effect}, {"soundtrack.mp3", Play::Music},
    {"ambience_wind.mp3", Play::Music}, {"ambience_woods.mp3", Play::Music}, {"ambience_night.mp3", Play::Music},
    {"onGravel.wav", Play::Stream}, {"brake1.wav", Play::Stream}, {"air2.wav", Play::Stream},
    {"snowScrape.wav", Play::Stream}, {"rocketLoad.wav", Play::Effect}, {"rocket.wav", Play::Stream},
    {"impactGravel.wav", Play::Effect}, {"metalCrash1.wav", Play::Effect}, {"metalCrash2.wav", Play::Effect},
    {"metalCrash3.wav", Play::Effect}, {"softIdle.wav", Play::Stream}, {"motor.wav", Play::Stream},
    {"motor125ccmIdle.wav", Play::Stream}, {"motor125ccm.wav", Play::Stream}, {"vintage2.wav", Play::Stream},
    {"motorIdle002.wav", Play::Stream}, {"motor2.wav", Play::Stream}, {"quad2000x.wav", Play::Stream},
    {"harley_idle.wav", Play::Stream}, {"harley_loop.wav", Play::Stream}, {"futureIdle03.wav", Play::Stream},
    {"futureBikeMotor.wav", Play::Stream}, {"tankIdle.wav", Play::Stream}, {"tank7.wav", Play::Stream},
    {"speedbike_idle1.wav", Play::Stream}, {"engineSpeed.wav", Play::Stream}, {"rocketIdle04.wav", Play::Stream},
    {"bodyImpact1.wav", Play::Effect}, {"bodyImpact2.wav", Play::Effect}, {"bodyImpact3.wav", Play::Effect},
    {"bodyImpact4.wav", Play::Effect}, {"bones1.wav", Play::Effect}, {"bones2.wav", Play::Effect},
    {"bones3.wav", Play::Effect}, {"bones4.wav", Play::Effect}, {"bones5.wav", Play::Effect},
    {"grunt1.wav", Play::Effect}, {"grunt2.wav", Play::Effect}, {"grunt3.wav", Play::Effect},
    {"grunt4.wav", Play::Effect}, {"femalePain1.wav", Play::Effect}, {"femalePain2.wav", Play::Effect},
    {"femalePain3.wav", Play::Effect}, {"metalstress.wav", Play::Stream}, {"flap.mp3", Play::Effect},
    {"birdshred.wav", Play::Effect}, {"crow.wav", Play::Effect}, {"splash.mp3", Play::Effect},
    {"woodRattle.wav", Play::Stream}, {"parachuteOpen.wav", Play::Effect}, {"finished.wav", Play::Effect},
    {"applauseGoal.wav", Play::Effect}, {"gravel1.wav", Play::Effect}, {"gravel2.wav", Play::Effect},
    {"starSmash.wav", Play::Effect}, {"unlockBike.wav", Play::Effect},
};
constexpr int kSlotCount = int(sizeof(kSlots) / sizeof(kSlots[0]));

class SoundsLayer : public CCLayerColor {
public:
    bool init() {
        if (!initWithColor(ccc4(20, 24, 32, 255))) return false;
        const CGSize size = CCDirector::sharedDirector()->winSize();
        _label = CCLabelTTF::labelWithString(" ", "DejaVu Sans", 24);
        _label->setPosition(CGPointMake(size.width / 2, size.height / 2));
        addChild(_label);
        // Every sound is read ahead, so a slot starts when it is due.
        for (const Slot& slot : kSlots)
            if (slot.play != Play::Music) GameEngineAudio::Instance()->preloadEffect(slot.file);
        schedule(schedule_selector(SoundsLayer::step));
        return true;
    }

    void step(double) {
        const auto now = std::chrono::steady_clock::now();
        if (_slot < 0) _start = _first = now;
        const double elapsed = std::chrono::duration<double>(now - _start).count();
        int due = int(elapsed / kSlotSeconds);
        if (due == _slot) {
            if (_playing && elapsed - _slot * kSlotSeconds >= kSoundSeconds) stopCurrent();
            return;
        }
        // A frame late by more than a slot (a busy machine) plays the next
        // slot in full rather than skipping it: the clock starts over there.
        if (due > _slot + 1) {
            due = _slot + 1;
            _start = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(due * kSlotSeconds));
        }
        stopCurrent();
        _slot = due;
        if (_slot >= kSlotCount) {
            _label->setString("done");
            unschedule(schedule_selector(SoundsLayer::step));
            return;
        }
        const Slot& slot = kSlots[_slot];
        _label->setString(slot.file);
        _playing = true;
        VMLog("SoundsScene: slot %d %s at %.3f s", _slot, slot.file,
              std::chrono::duration<double>(now - _first).count());
        GameEngineAudio* audio = GameEngineAudio::Instance();
        switch (slot.play) {
            case Play::Effect: _effect = audio->playEffect(slot.file); break;
            case Play::Music: audio->playBackgroundMusic(slot.file, true); break;
            case Play::Stream:
                _stream = audio->getAudioStreamForEffect(slot.file);
                _stream->setLooping(true);
                _stream->play();
                break;
        }
    }

private:
    void stopCurrent() {
        _playing = false;
        if (_stream) _stream->stop();
        _stream = nullptr;
        if (_effect) GameEngineAudio::Instance()->stopEffect(_effect);
        _effect = 0;
        GameEngineAudio::Instance()->stopBackgroundMusic();
    }

    Ref<CCLabelTTF> _label;
    Ref<GameEngineAudioStream> _stream;
    std::chrono::steady_clock::time_point _start, _first;
    int _slot = -1;
    int _effect = 0;
    bool _playing = false;
};

Ref<CCScene> makeSoundsScene() {
    Ref<CCScene> scene = CCScene::node();
    auto layer = makeRef<SoundsLayer>();
    layer->init();
    scene->addChild(layer);
    return scene;
}

const TestSceneRegistrar reg("sounds", makeSoundsScene);

}  // namespace
