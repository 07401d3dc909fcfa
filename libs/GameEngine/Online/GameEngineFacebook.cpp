/*
 * Keeps a single liked flag in shared storage and a list of retained observers to tell when the
 * app becomes active again. initiateLike sets the flag before the page opens. When the game
 * returns, the activation hook notifies the observers and the screens read the flag as liked.
 */
#include "GameEngineFacebook.h"

#include <algorithm>

#include "EngineSingleton.h"
#include "GameEngineAppServices.h"
#include "GameEngineSettings.h"
#include "GameEngineStorage.h"

GameEngineFacebook* GameEngineFacebook::Instance() {
    return EngineSingleton<GameEngineFacebook>::instance("GameEngineFacebook");
}

GameEngineFacebook::GameEngineFacebook() {
    // Activation is observed only if the engine base already exists when this object is built;
    // otherwise no notification comes from activation.
    if (GameEngineBase* base = GameEngineBase::existing()) base->registerApplicationDidBecomeActiveObserver(this);
}

bool GameEngineFacebook::hasLiked(const std::string&) const {
    // The page argument is ignored; one flag covers every page.
    return GameEngineStorage::Instance()->getBoolValueForKey(kLikedKey);
}

bool GameEngineFacebook::initiateLike(const std::string&) {
    GameEngineStorage::Instance()->setValueForKeyBoolValue(kLikedKey, true);
    GameEngineAppServices* services = GameEngineAppServices::Instance();
    // The app link is tried first, and the web address only if the platform refused the link.
    if (!services->openURL(kMakerSocialPageAppLink)) services->openURL(kMakerSocialPageURL);
    // The screens hear of the like when the player comes back to the game.
    return true;
}

void GameEngineFacebook::registerFacebookLikeChangedObserver(Object* observer) {
    if (!observer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Ref<Object>& t : _targets)
        if (t.get() == observer) return;
    _targets.emplace_back(observer);
}

void GameEngineFacebook::unRegisterFacebookLikeChangedObserver(Object* observer) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_targets, [observer](const Ref<Object>& t) { return t.get() == observer; });
}

bool GameEngineFacebook::isRegistered(Object* observer) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::any_of(_targets.begin(), _targets.end(), [observer](const Ref<Object>& t) { return t.get() == observer; });
}

size_t GameEngineFacebook::observerCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _targets.size();
}

std::vector<Ref<Object>> GameEngineFacebook::targetsFacebookLikeChanged() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _targets;
}

void GameEngineFacebook::setTargetsFacebookLikeChanged(const std::vector<Object*>& observers) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _targets.clear();
    }
    // Going through register drops null entries and duplicates from the new list.
    for (Object* o : observers) registerFacebookLikeChangedObserver(o);
}

void GameEngineFacebook::notifyFacebookLikeChangedObservers() {
    for (const Ref<Object>& o : targetsFacebookLikeChanged()) {
        if (!isRegistered(o.get())) continue;  // removed by an earlier observer
        if (auto* observer = dynamic_cast<GameEngineFacebookLikeObserver*>(o.get())) observer->facebookLikeChanged();
    }
}
