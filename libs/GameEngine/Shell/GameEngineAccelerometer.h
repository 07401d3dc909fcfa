#pragma once
// Reads the device's tilt for leaning the bike in tilt mode, corrected for
// the landscape side the device is held in. Linux desktops have no tilt
// sensor, so while started the reading's y comes from the lean keys (11 lean
// back, 14 lean forward) and the left stick of a game controller: a full
// press or a stick pushed all the way tilts as far as a full lean.

#include <cstdint>

#include "CCTouchDelegateProtocol.h"
#include "Ref.h"

// Interface orientations, numbered as the mobile platform numbers them.
enum GameEngineInterfaceOrientation : int64_t {
    kGameEngineOrientationPortrait = 1,
    kGameEngineOrientationPortraitUpsideDown = 2,
    kGameEngineOrientationLandscapeRight = 3,
    kGameEngineOrientationLandscapeLeft = 4,
};

struct GameEngineAccelData {
    float accelX = 0;
    float accelY = 0;
};

class GameEngineAccelerometer : public Object,
                                public CCAccelerometerDelegate,
                                public CCAccelerometerDidAccelerate {
public:
    // The shared reader, made on first use.
    static GameEngineAccelerometer* Instance();

    GameEngineAccelerometer();

    // Reading (0, 0); the device orientation read again.
    void reset();
    void rotationChanged();

    void setUpdateInterval(float seconds);
    // 1/30 s on the two slowest performance levels, 1/60 s otherwise.
    void setUpdateIntervalToDevicePerformance();

    // Takes or gives up the shared accelerometer's delegate.
    void start();
    void stop();

    void accelerometer(CCAccelerometer* accelerometer, const CCAcceleration& acceleration) override;

    // Landscape right keeps the axes, landscape left turns y over; any other
    // orientation gives no reading (false).
    static bool correctReading(double x, double y, int64_t orientation, GameEngineAccelData& out);

    // The tilt of a full lean; lean back is positive.
    static constexpr float kFullLeanTilt = 0.55f;
    // The stand-in's tilt from the lean keys and the left stick (each
    // clamped to a full lean).
    static float leanTiltFromControls();

    GameEngineAccelData data() const { return {_dataAccel.accelX, getDataY()}; }
    // The device's reading plus, while started, the stand-in's.
    float getDataY() const;
    bool active() const { return _active; }
    int64_t deviceRotation() const { return _deviceRotation; }

private:
    // The window never turns on a desktop: it is always held landscape right.
    static int64_t interfaceOrientation() { return kGameEngineOrientationLandscapeRight; }

    GameEngineAccelData _dataAccel;
    bool _active = false;
    int64_t _deviceRotation = 0;
};
