#include "Multiplayer.h"

#include "EngineSingleton.h"

Multiplayer* Multiplayer::Instance() { return EngineSingleton<Multiplayer>::instance("Multiplayer"); }
