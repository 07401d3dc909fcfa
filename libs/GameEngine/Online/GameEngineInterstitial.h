#pragma once
// The interstitial campaigns. No campaign runs yet: the engine exists and
// shows nothing.

#include "Ref.h"

class GameEngineInterstitial : public Object {
public:
    static GameEngineInterstitial* Instance();
};
