// The race reset's part for the level's birds.
#include "Bird.h"
#include "Landscape.h"
#include "LrGame.h"

void LrGame::allowBirdsToPerch() {
    if (!_landscape) return;
    for (GameEngineLandscapeNode* node : _landscape->getNodeArrayWithNodesOfClass("Bird"))
        if (auto* bird = dynamic_cast<Bird*>(node)) bird->setAllowCreate(true);
}
