#pragma once
// Where the parts of one bike sit, for drawing its frames and its preview.
// The table itself (BikeLayouts.h) is written by make_bikes.py together with
// the bike models, so the drawings always fit the bodies.

#include <string>
#include <vector>

struct BikePoint {
    double x = 0, y = 0;
};

// One model image: frame name, size, centre in the bike (points, y up),
// rotation (radians, counter-clockwise) and draw order.
struct BikeImagePlacement {
    const char* file;
    double width, height;
    double x, y;
    double angle;
    int order;
};

struct BikeLayout {
    const char* key;    // frame-name prefix ("dirt" -> "dirtFrame.png")
    const char* style;  // "dirt", "sport", "vintage", "quad", "chopper", "future", "tank", "rocket", "kids"
    double frameWidth, frameHeight;
    double rearRadius, frontRadius;
    double riderScale;
    // Frame features in the frame image (points, origin top-left, y down).
    BikePoint rearAxle, frontAxle, pivot, hip, foot, hand, headTop, exhaust, rocket;
    bool hasRocket;
    std::vector<BikePoint> hull;  // the frame's collision outline
    // The separate rear fork: length pivot to axle, its tilt in the image, thickness.
    bool hasRearFork;
    double forkLength, forkTilt, forkThickness;
    // Limb lengths (joint to joint) and widths; head radius.
    BikePoint torso, upperArm, lowerArm, upperLeg, lowerLeg;
    double headRadius;
    std::vector<BikeImagePlacement> images;
};
