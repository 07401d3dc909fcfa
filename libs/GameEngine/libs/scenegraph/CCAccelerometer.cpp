/*
 * Creates the shared accelerometer on first request and registers a singleton reset that destroys
 * it; the next request then builds a new one and registers the reset again.
 */
#include "CCAccelerometer.h"

#include <memory>

#include "Singletons.h"

namespace {
std::unique_ptr<CCAccelerometer>& sharedInstance() {
    static std::unique_ptr<CCAccelerometer> instance;
    return instance;
}
}  // namespace

CCAccelerometer* CCAccelerometer::sharedAccelerometer() {
    auto& instance = sharedInstance();
    if (!instance) {
        instance = std::make_unique<CCAccelerometer>();
        Singletons::registerReset("CCAccelerometer", [] { sharedInstance().reset(); });
    }
    return instance.get();
}
