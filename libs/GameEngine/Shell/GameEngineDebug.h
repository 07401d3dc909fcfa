#pragma once
// Debugging aids.

class CCNode;

class GameEngineDebug {
public:
    // Logs the node tree: one line per node, "%08X %s" (address and class
    // name) after the indent, children 3 spaces further in.
    static void dumpNodes(CCNode* node, int indent);
};
