#pragma once
// The application services the screens call: opening addresses outside the
// game.

#include <string>

#include "Ref.h"

class GameEngineAppServices : public Object {
public:
    static GameEngineAppServices* Instance();

    // Opens the address in the browser; whether the platform took it.
    bool openURL(const std::string& url);
};
