#include "CCDisplayLink.h"

#include "Singletons.h"

namespace {
Ref<CCDisplayLink>& activeLink() {
    static Ref<CCDisplayLink> link;
    static bool registered = [] {
        Singletons::registerReset("CCDisplayLink", [] { link = nullptr; });
        return true;
    }();
    (void)registered;
    return link;
}
}  // namespace

Ref<CCDisplayLink> CCDisplayLink::displayLinkWithTarget(Target target) {
    return Ref<CCDisplayLink>(new CCDisplayLink(std::move(target)));
}

CCDisplayLink::~CCDisplayLink() = default;

void CCDisplayLink::addToRunLoop() {
    if (_valid) activeLink() = this;
}

void CCDisplayLink::invalidate() {
    _valid = false;
    if (activeLink().get() == this) activeLink() = nullptr;
}

CCDisplayLink* CCDisplayLink::active() { return activeLink().get(); }

void CCDisplayLink::fire(double timestamp) {
    if (!_valid) return;
    _timestamp = timestamp;
    Ref<CCDisplayLink> keep(this);
    _target(this);
}
