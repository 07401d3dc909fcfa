/*
 * Wraps the shared accelerometer in a process-wide reader: Instance makes it on first use, and the
 * test reset stops it. start makes the reader the accelerometer's delegate, and each delivered
 * sample is kept only for the two landscape orientations. getDataY adds a tilt from keys and the
 * left stick while the reader is active, clamped to plus or minus kFullLeanTilt.
 */
#include "GameEngineAccelerometer.h"
#include "Prefetch.h"

#include "CCAccelerometer.h"
#include "GameEngineDevice.h"
#include "GameEngineGameController.h"
#include "Singletons.h"

namespace {
Ref<GameEngineAccelerometer>& sharedReader() {
    static Ref<GameEngineAccelerometer> reader;
    return reader;
}
}  // namespace

GameEngineAccelerometer* GameEngineAccelerometer::Instance() {
    static bool registered = [] {
        Singletons::registerReset("GameEngineAccelerometer", [] {
            // Stopped before release, so the shared accelerometer's delegate no longer names this
            // reader.
            if (sharedReader()) sharedReader()->stop();
            sharedReader() = nullptr;
        });
        return true;
    }();
    (void)registered;
    if (!sharedReader()) sharedReader() = makeRef<GameEngineAccelerometer>();
    return sharedReader().get();
}

GameEngineAccelerometer::GameEngineAccelerometer() {
    // Sets the shared accelerometer's interval to 1/60 s as soon as the reader is built, before
    // any delegate is set.
    setUpdateInterval(1.0f / 60.0f);
    reset();
}

void GameEngineAccelerometer::reset() {
    // A zero reading, with the orientation taken afresh.
    _dataAccel = GameEngineAccelData{};
    rotationChanged();
}

void GameEngineAccelerometer::rotationChanged() { _deviceRotation = interfaceOrientation(); }

void GameEngineAccelerometer::setUpdateInterval(float seconds) {
    CCAccelerometer::sharedAccelerometer()->setUpdateInterval(seconds);
}

void GameEngineAccelerometer::setUpdateIntervalToDevicePerformance() {
    uint32_t performance = GameEngineDevice::Instance()->devicePerformance();
    // A performance value of 2 or less gets 30 samples per second; higher values get 60.
    setUpdateInterval(performance <= 2 ? 1.0f / 30.0f : 1.0f / 60.0f);
}

void GameEngineAccelerometer::start() {
    CCAccelerometer::sharedAccelerometer()->setDelegate(this);
    _active = true;
}

void GameEngineAccelerometer::stop() {
    CCAccelerometer* shared = CCAccelerometer::sharedAccelerometer();
    // Clears the delegate only while it is still this reader, leaving any other delegate in place.
    if (shared->delegate() == this) shared->setDelegate(nullptr);
    _active = false;
}

bool GameEngineAccelerometer::correctReading(double x, double y, int64_t orientation, GameEngineAccelData& out) {
    // Landscape right keeps both axes, while landscape left negates the second: a sample (0.1,
    // 0.3) gives 0.3 or -0.3.
    if (orientation == kGameEngineOrientationLandscapeRight) {
        out = {float(x), float(y)};
        return true;
    }
    if (orientation == kGameEngineOrientationLandscapeLeft) {
        out = {float(x), float(-y)};
        return true;
    }
    // Other orientations leave out untouched, so the last landscape reading stays.
    return false;
}

void GameEngineAccelerometer::accelerometer(CCAccelerometer*, const CCAcceleration& acceleration) {
    // The result is ignored: a sample in any other orientation is simply dropped.
    correctReading(acceleration.x, acceleration.y, interfaceOrientation(), _dataAccel);
}

VM_TICK_CODE float GameEngineAccelerometer::leanTiltFromControls() {
    const GameEngineGameController* controller = GameEngineGameController::Instance();
    float tilt = 0;
    // These keys push in opposite directions; with both held down they cancel.
    if (controller->isKeyDown(11)) tilt += kFullLeanTilt;
    if (controller->isKeyDown(14)) tilt -= kFullLeanTilt;
    // The stick pushed right leans forward.
    tilt -= controller->leftStickX() * kFullLeanTilt;
    // Keys and stick together can reach twice the full tilt and are clamped back. For example, key
    // 11 held with the stick at -1 gives 2 times full, then 1 times full.
    if (tilt > kFullLeanTilt) tilt = kFullLeanTilt;
    if (tilt < -kFullLeanTilt) tilt = -kFullLeanTilt;
    return tilt;
}

VM_TICK_CODE float GameEngineAccelerometer::getDataY() const {
    const float lean = _active ? leanTiltFromControls() : 0.0f;
    // With no lean, the raw reading is returned unclamped.
    if (lean == 0.0f) return _dataAccel.accelY;
    // Reading plus lean, clamped: a reading of half the full tilt plus a full lean makes 1.5 times
    // full, capped at full.
    float y = _dataAccel.accelY + lean;
    if (y > kFullLeanTilt) y = kFullLeanTilt;
    if (y < -kFullLeanTilt) y = -kFullLeanTilt;
    return y;
}
