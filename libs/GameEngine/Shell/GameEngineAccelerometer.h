#pragma once
// Reads the device's tilt for leaning the bike in tilt mode, corrected for
// the landscape side the device is held in. Linux desktops have no tilt
// sensor: the shared accelerometer stand-in never reports, so the reading
// stays (0, 0) and tilt mode leans nothing.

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

    GameEngineAccelData data() const { return _dataAccel; }
    float getDataY() const { return _dataAccel.accelY; }
    bool active() const { return _active; }
    int64_t deviceRotation() const { return _deviceRotation; }

private:
    // The window never turns on a desktop: it is always held landscape right.
    static int64_t interfaceOrientation() { return kGameEngineOrientationLandscapeRight; }

    GameEngineAccelData _dataAccel;
    bool _active = false;
    int64_t _deviceRotation = 0;
};
