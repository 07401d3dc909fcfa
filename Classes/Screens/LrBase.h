#pragma once
// The common base of the main menu, the pause screen and the race summary;
// it adds nothing to the menu layer.

#include "GameEngineMenuLayer.h"

class LrBase : public GameEngineMenuLayer {};
