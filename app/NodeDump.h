#pragma once
// The visible nodes of a scene as text, one line per node, for tests that
// check what a screen shows. Each line is indented two spaces per depth:
//
//   CLASS "NAME" box=(X, Y, W, H) opacity=N text="TEXT" texture=FILE rect=(X, Y, W, H)
//
// The box is the node's bounding box in screen points from the bottom-left
// corner; the name is the node's description name, a layer's or a scene's
// name, else empty; opacity, text and texture appear for nodes that have
// them; a sprite's rect is the part of its texture it shows, in points.
// Invisible nodes and everything under them are left out.

#include <string>

class CCNode;

std::string dumpVisibleNodes(CCNode* root);
// Writes the dump to a file; false when it cannot be written.
bool writeVisibleNodes(CCNode* root, const std::string& path);
