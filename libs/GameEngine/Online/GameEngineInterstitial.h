#pragma once
// The interstitial campaigns. No campaign runs yet: the engine exists and
// shows nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "Ref.h"

class CCNode;

class GameEngineInterstitial : public Object {
public:
    static GameEngineInterstitial* Instance();

    // --- What the screens call (least forms: no campaign ever shows, so a
    // request leaves its target uninformed). ---
    // Asks for the placement named by the tag over the target at that z.
    void show(CCNode* target, const std::string& tag, int32_t z) { (void)target, (void)tag, (void)z; }
    void hide() {}
    // Runs a named campaign; the completion would get whether it was
    // watched to the end.
    void showCampaign(const std::string& name, Object* target, std::function<void(bool)> completion) {
        (void)name, (void)target, (void)completion;
    }
};
