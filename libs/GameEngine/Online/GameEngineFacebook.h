#pragma once
// The like of the maker's social page. A like is recorded the moment it is
// asked for (the stored "LikedQuorvantis"), never confirmed with the
// network, and the page is then opened in the browser. Screens that show
// the like state observe it; they are told at once after a like, since no
// return from another application brings the game back to active here.

#include <mutex>
#include <string>
#include <vector>

#include "Ref.h"

// What a like observer answers.
class GameEngineFacebookLikeObserver {
public:
    virtual ~GameEngineFacebookLikeObserver() = default;
    virtual void facebookLikeChanged() = 0;
};

class GameEngineFacebook : public Object {
public:
    static constexpr const char* kLikedKey = "LikedQuorvantis";

    static GameEngineFacebook* Instance();

    // The stored like (the page name is not read).
    bool hasLiked(const std::string& page) const;
    // Stores the like, opens the page (the network's application link
    // first, then its web address) and tells the observers; always YES.
    bool initiateLike(const std::string& page);

    // Registering an observer twice keeps one entry.
    void registerFacebookLikeChangedObserver(GameEngineFacebookLikeObserver* observer);
    void unRegisterFacebookLikeChangedObserver(GameEngineFacebookLikeObserver* observer);
    // Tells every observer, in the order of registration. The list is
    // copied under the lock and the observers are told from the copy, so an
    // observer may register or unregister (itself or others) while told; one
    // removed meanwhile is not told.
    void notifyFacebookLikeChangedObservers();
    void applicationDidBecomeActive() { notifyFacebookLikeChangedObservers(); }

    bool isSupported() const { return _isSupported; }
    void setIsSupported(bool supported) { _isSupported = supported; }
    std::vector<GameEngineFacebookLikeObserver*> targetsFacebookLikeChanged() const;

private:
    bool _isSupported = true;
    mutable std::mutex _lock;
    std::vector<GameEngineFacebookLikeObserver*> _targets;
};
