#include "DeviceProfile.h"

#include <mutex>

#include "Singletons.h"

namespace {
// iPhone 4 class: 480 x 320 points at scale 2. iPhone 5 class: 568 x 320 at
// scale 2. iPad class: a 1024 x 768 point screen whose game view draws at
// 1024 x 768 pixels as 512 x 384 logical points at scale 2. Each reports
// the last system version its hardware ran.
const std::vector<DeviceProfile> kProfiles = {
    {"iphone5", "iPhone5,2", false, {568, 320}, 2.0, {1136, 640}, "10.3.4"},
    {"iphone4", "iPhone3,1", false, {480, 320}, 2.0, {960, 640}, "7.1.2"},
    {"ipad", "iPad3,6", true, {1024, 768}, 2.0, {1024, 768}, "10.3.3"},
};

std::mutex& profileMutex() {
    static std::mutex m;
    return m;
}
DeviceProfile& currentProfile() {
    static DeviceProfile p = kProfiles[0];
    static bool registered = [] {
        Singletons::registerReset("DeviceProfile", [] {
            std::lock_guard<std::mutex> lock(profileMutex());
            currentProfile() = kProfiles[0];
        });
        return true;
    }();
    (void)registered;
    return p;
}
}  // namespace

const std::vector<DeviceProfile>& DeviceProfile::all() { return kProfiles; }

const DeviceProfile* DeviceProfile::named(const std::string& name) {
    for (const auto& p : kProfiles)
        if (p.name == name) return &p;
    return nullptr;
}

const DeviceProfile& DeviceProfile::current() {
    std::lock_guard<std::mutex> lock(profileMutex());
    return currentProfile();
}

void DeviceProfile::setCurrent(const DeviceProfile& profile) {
    std::lock_guard<std::mutex> lock(profileMutex());
    currentProfile() = profile;
}

bool DeviceProfile::setCurrent(const std::string& name) {
    const DeviceProfile* p = named(name);
    if (!p) return false;
    setCurrent(*p);
    return true;
}
