#pragma once
// The device the program pretends to run on, in place of the phone or tablet
// the game was made for. Chosen once on the command line ("--device"); the
// director, the GL view and the engine's device facts all read it.

#include <string>
#include <vector>

#include "Geometry.h"

struct DeviceProfile {
    std::string name;         // command-line name: "iphone4", "iphone5", "ipad"
    std::string machineName;  // hardware name the device reports, e.g. "iPhone5,2"
    bool isPad = false;       // the pad interface idiom
    CGSize screenBounds;      // main screen bounds in points, landscape
    double screenScale = 1;   // pixels per point of the main screen
    CGSize windowPixels;      // size of the GL drawable in pixels
    std::string systemVersion = "10.3.4";  // the system version the device reports, e.g. "7.1.2"

    // The known profiles, by name; the default is "iphone5".
    static const std::vector<DeviceProfile>& all();
    // The profile with that name, or null.
    static const DeviceProfile* named(const std::string& name);

    // The profile in use (the default until `setCurrent`).
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);
    // Selects a profile by name; false for an unknown name.
    static bool setCurrent(const std::string& name);
};
