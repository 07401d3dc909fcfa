#include "GameEngineFacebook.h"

#include <algorithm>

#include "EngineSingleton.h"
#include "GameEngineAppServices.h"
#include "GameEngineSettings.h"
#include "GameEngineStorage.h"

GameEngineFacebook* GameEngineFacebook::Instance() {
    return EngineSingleton<GameEngineFacebook>::instance("GameEngineFacebook");
}

bool GameEngineFacebook::hasLiked(const std::string& /*page*/) const {
    return GameEngineStorage::Instance()->getBoolValueForKey(kLikedKey, false);
}

bool GameEngineFacebook::initiateLike(const std::string& /*page*/) {
    GameEngineStorage::Instance()->setValueForKeyBoolValue(kLikedKey, true);
    GameEngineAppServices* services = GameEngineAppServices::Instance();
    if (!services->openURL(kMakerSocialPageAppLink)) services->openURL(kMakerSocialPageURL);
    notifyFacebookLikeChangedObservers();
    return true;
}

void GameEngineFacebook::registerFacebookLikeChangedObserver(GameEngineFacebookLikeObserver* observer) {
    if (!observer) return;
    std::lock_guard<std::mutex> guard(_lock);
    if (std::find(_targets.begin(), _targets.end(), observer) == _targets.end()) _targets.push_back(observer);
}

void GameEngineFacebook::unRegisterFacebookLikeChangedObserver(GameEngineFacebookLikeObserver* observer) {
    std::lock_guard<std::mutex> guard(_lock);
    _targets.erase(std::remove(_targets.begin(), _targets.end(), observer), _targets.end());
}

void GameEngineFacebook::notifyFacebookLikeChangedObservers() {
    const std::vector<GameEngineFacebookLikeObserver*> copy = targetsFacebookLikeChanged();
    for (GameEngineFacebookLikeObserver* observer : copy) {
        // Skip one that an earlier observer unregistered meanwhile.
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (std::find(_targets.begin(), _targets.end(), observer) == _targets.end()) continue;
        }
        observer->facebookLikeChanged();
    }
}

std::vector<GameEngineFacebookLikeObserver*> GameEngineFacebook::targetsFacebookLikeChanged() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _targets;
}
