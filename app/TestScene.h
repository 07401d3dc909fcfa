#pragma once
// The first scene until the game has its own: a vertical gradient over the
// whole window with three coloured squares.

#include "Ref.h"

class CCScene;

Ref<CCScene> makeTestScene();
