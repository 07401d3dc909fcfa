#pragma once
// The maker's page on a social network: a tap on a like button records the
// like at once ("LikedQuorvantis" in the shared store) and opens the page;
// observers hear `facebookLikeChanged` whenever the game becomes active
// again, so the screens redraw their like state.

#include <mutex>
#include <string>
#include <vector>

#include "GameEngineBase.h"
#include "Ref.h"

// Implemented by screens that show the like state.
class GameEngineFacebookLikeObserver {
public:
    virtual ~GameEngineFacebookLikeObserver() = default;
    virtual void facebookLikeChanged() = 0;
};

class GameEngineFacebook : public Object, public ApplicationDidBecomeActiveObserver {
public:
    static constexpr const char* kLikedKey = "LikedQuorvantis";

    static GameEngineFacebook* Instance();
    GameEngineFacebook();

    bool hasLiked(const std::string& page) const;
    // Records the like, then opens the page (its app link first, else the
    // web address). Always YES.
    bool initiateLike(const std::string& page);

    // Observers are kept (retained) until they unregister; one registered
    // twice is kept and told once.
    void registerFacebookLikeChangedObserver(Object* observer);
    void unRegisterFacebookLikeChangedObserver(Object* observer);
    // Tells the observers from a snapshot taken under the lock, so one may
    // (un)register while being told; one removed meanwhile is skipped.
    void notifyFacebookLikeChangedObservers();
    void applicationDidBecomeActive() override { notifyFacebookLikeChangedObservers(); }

    // The observers now registered, in order; the setter replaces them all.
    std::vector<Ref<Object>> targetsFacebookLikeChanged() const;
    void setTargetsFacebookLikeChanged(const std::vector<Object*>& observers);

    bool isSupported() const { return _isSupported; }
    void setIsSupported(bool supported) { _isSupported = supported; }
    size_t observerCount() const;

private:
    bool isRegistered(Object* observer) const;

    bool _isSupported = true;
    mutable std::mutex _mutex;
    std::vector<Ref<Object>> _targets;
};
