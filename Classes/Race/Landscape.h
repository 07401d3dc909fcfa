#pragma once
// The game's level: the engine's level loader plus the level-wide values a
// race needs. A level file sets them in its top-level "Keys", applied by name
// once every node is made: the star times, the up-elevator start mark, the
// particle batch size, the three dirt textures, a rock texture nothing reads,
// and the camera's start scale (0 means 1).

#include <string>

#include "GameEngineLandscape.h"

class Landscape : public GameEngineLandscape {
public:
    static Ref<Landscape> landscape();
    Landscape();

    static constexpr int32_t kDefaultParticleBatchSize = 250;

    // The keys a level's root "Keys" may set: the engine's and these.
    static const LandscapeParameterTable& landscapeParameters();
    const LandscapeParameterTable& levelParameters() const override { return landscapeParameters(); }

    float seconds1Stars() const { return _seconds1Stars; }
    void setSeconds1Stars(float v) { _seconds1Stars = v; }
    float seconds2Stars() const { return _seconds2Stars; }
    void setSeconds2Stars(float v) { _seconds2Stars = v; }
    float seconds3Stars() const { return _seconds3Stars; }
    void setSeconds3Stars(float v) { _seconds3Stars = v; }
    int32_t userData() const { return _userData; }
    void setUserData(int32_t v) { _userData = v; }
    int32_t particleBatchSize() const { return _particleBatchSize; }
    void setParticleBatchSize(int32_t v) { _particleBatchSize = v; }
    const std::string& particle1() const { return _particle1; }
    void setParticle1(const std::string& v) { _particle1 = v; }
    const std::string& particle2() const { return _particle2; }
    void setParticle2(const std::string& v) { _particle2 = v; }
    const std::string& particle3() const { return _particle3; }
    void setParticle3(const std::string& v) { _particle3 = v; }
    const std::string& dirtRock() const { return _dirtRock; }
    void setDirtRock(const std::string& v) { _dirtRock = v; }
    float cameraStartScale() const { return _cameraStartScale; }
    void setCameraStartScale(float v) { _cameraStartScale = v; }

private:
    float _seconds1Stars = 0;
    float _seconds2Stars = 0;
    float _seconds3Stars = 0;
    int32_t _userData = 0;
    int32_t _particleBatchSize = kDefaultParticleBatchSize;
    std::string _particle1, _particle2, _particle3;
    std::string _dirtRock;
    float _cameraStartScale = 0;
};
