/*
 * Plays a random bone-crack or pain sound through the shared audio service with a small random
 * pitch change. Gain is 1.0, or 0.3 when quiet, and the source id the service returns is passed
 * back.
 */
#include "PlayerAudio.h"

#include <string>

#include "EngineSingleton.h"
#include "GameEngineAudio.h"
#include "GameEngineMath.h"

namespace {
// Sound names made once, so playing allocates nothing.
const std::string kBones[5] = {"bones1.wav", "bones2.wav", "bones3.wav", "bones4.wav", "bones5.wav"};
const std::string kFemalePain[3] = {"femalePain1.wav", "femalePain2.wav", "femalePain3.wav"};
const std::string kGrunts[4] = {"grunt1.wav", "grunt2.wav", "grunt3.wav", "grunt4.wav"};
}  // namespace

PlayerAudio* PlayerAudio::Instance() { return EngineSingleton<PlayerAudio>::instance("PlayerAudio"); }

int PlayerAudio::playBoneSound(bool quiet) {
    GameEngineMath* math = GameEngineMath::Instance();
    const int n = math->getRandomFrom(1, 5);
    const float pitch = float(math->getRandomFrom(95, 105)) * 0.01f;
    // n in 1..5 picks kBones[n - 1], and the pitch is 0.95..1.05.
    return GameEngineAudio::Instance()->playEffectPitchGain(kBones[n - 1], pitch, quiet ? 0.3f : 1.0f);
}

int PlayerAudio::playPainSound(bool quiet, bool female) {
    GameEngineMath* math = GameEngineMath::Instance();
    // The female set has three sounds and the grunt set four. Pain pitch is 0.95..1.00, so it is
    // only ever lowered or unchanged.
    const std::string& file = female ? kFemalePain[math->getRandomFrom(1, 3) - 1] : kGrunts[math->getRandomFrom(1, 4) - 1];
    const float pitch = float(math->getRandomFrom(95, 100)) * 0.01f;
    return GameEngineAudio::Instance()->playEffectPitchGain(file, pitch, quiet ? 0.3f : 1.0f);
}
