/*
 * Logs a node subtree for debugging, one line per node, recursing depth-first.
 */
#include "GameEngineDebug.h"

#include <cstdint>
#include <string>

#include "CCArray.h"
#include "CCNode.h"
#include "Log.h"

void GameEngineDebug::dumpNodes(CCNode* node, int indent) {
    if (!node) return;
    // A negative indent counts as 0. Only the low 32 bits of the address are printed, so the field
    // is always 8 hex digits, even on 64-bit builds.
    VMLogLine(std::string(size_t(indent > 0 ? indent : 0), ' ') +
              stringWithFormat("%08X %s", unsigned(uintptr_t(node) & 0xFFFFFFFFu), node->className().c_str()));
    if (CCArray* children = node->children()) {
        // Each level is indented 3 spaces further: the root at 0, its children at 3, grandchildren
        // at 6.
        for (Object* child : *children) dumpNodes(static_cast<CCNode*>(child), indent + 3);
    }
}
