#pragma once
// The common base of the main menu, the pause screen and the race summary:
// a menu layer with no behaviour of its own.

#include "GameEngineMenuLayer.h"

class LrBase : public GameEngineMenuLayer {};
