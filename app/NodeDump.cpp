/*
 * Walks a node tree depth-first from a root and builds one text line per visible node, followed by
 * the lines of its children. An invisible node cuts off its whole subtree. dumpNode probes each
 * node with dynamic_cast and appends only the fields that node supports. writeVisibleNodes writes
 * that text with writeFileAtomically and logs when the write fails.
 */
#include "NodeDump.h"

#include "CCArray.h"
#include "CCLabelProtocol.h"
#include "CCNode.h"
#include "CCProtocols.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTransition.h"
#include "CCTextureCache.h"
#include "FileIO.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "GameEngineScoreLabelBMFont.h"
#include "GameEngineScrollLayer.h"
#include "Log.h"

namespace {

// Order matters: a menu layer or scene reports its own name before any name its parent menu layer
// gives it; a node with none of these gets an empty name.
std::string nodeName(CCNode* node) {
    if (auto* layer = dynamic_cast<GameEngineMenuLayer*>(node)) return layer->layerName();
    if (auto* scene = dynamic_cast<GameEngineScene*>(node)) return scene->sceneName();
    if (auto* layer = dynamic_cast<GameEngineMenuLayer*>(node->parent())) return layer->nameOfNode(node);
    return {};
}

std::string lastPathComponent(const std::string& path) {
    // "images/menuButtonSmall.png" gives "menuButtonSmall.png"; a path with no slash is returned
    // whole.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void dumpNode(CCNode* node, int depth, std::string& out) {
    if (!node->visible()) return;
    // The node's content rectangle from its local origin, mapped to world space; for a rotated
    // node this is the bounding box of the mapped corners.
    CGRect box = CGRectApplyAffineTransform(CGRect{CGPointZero, node->contentSize()}, node->nodeToWorldTransform());
    // Two spaces per level, so depth 2 starts with four spaces.
    out += std::string(size_t(depth) * 2, ' ');
    out += stringWithFormat("%s \"%s\" box=(%.1f, %.1f, %.1f, %.1f)", node->className().c_str(),
                            nodeName(node).c_str(), box.origin.x, box.origin.y, box.size.width, box.size.height);
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) out += stringWithFormat(" opacity=%d", int(rgba->opacity()));
    // The score label is tested before the generic label protocol, and the else keeps a node to a
    // single text field.
    if (auto* score = dynamic_cast<GameEngineScoreLabelBMFont*>(node))
        out += " text=\"" + score->shownText() + "\"";  // lays its cells out itself
    else if (auto* label = dynamic_cast<CCLabelProtocol*>(node))
        out += " text=\"" + label->string() + "\"";
    if (auto* textured = dynamic_cast<CCTextureProtocol*>(node); textured && textured->texture()) {
        std::string key = CCTextureCache::sharedTextureCache()->keyForTexture(textured->texture());
        // A texture the cache has no key for prints "(unnamed)" rather than an empty value.
        out += " texture=" + (key.empty() ? std::string("(unnamed)") : lastPathComponent(key));
    }
    // The part of a sheet a sprite shows (points), naming its frame.
    if (auto* sprite = dynamic_cast<CCSprite*>(node); sprite && sprite->texture()) {
        const CGRect r = sprite->textureRect();
        out += stringWithFormat(" rect=(%.1f, %.1f, %.1f, %.1f)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    // A strip of pages: how many dots it shows and which page is centred.
    if (auto* strip = dynamic_cast<GameEngineScrollLayer*>(node))
        out += stringWithFormat(" pages=%d current=%d", int(strip->totalScreens()), int(strip->currentScreen()));
    out += "\n";
    if (CCArray* children = node->children()) {
        // Children are cast without a check, so every child must be a CCNode; each one is dumped
        // one level deeper.
        for (Object* child : *children) dumpNode(static_cast<CCNode*>(child), depth + 1, out);
    }
    // A transition draws the scenes it goes between.
    if (auto* transition = dynamic_cast<CCTransitionScene*>(node)) {
        // The scene drawn on top is put second, so it is dumped after the one beneath it. Both
        // scenes go after the transition's own children, and a null scene is skipped.
        CCScene* first = transition->inSceneOnTop() ? transition->outScene() : transition->inScene();
        CCScene* second = transition->inSceneOnTop() ? transition->inScene() : transition->outScene();
        for (CCScene* scene : {first, second})
            if (scene) dumpNode(scene, depth + 1, out);
    }
}

}  // namespace

std::string dumpVisibleNodes(CCNode* root) {
    std::string out;
    // A null root yields an empty string.
    if (root) dumpNode(root, 0, out);
    return out;
}

bool writeVisibleNodes(CCNode* root, const std::string& path) {
    std::string error;
    // The whole dump is built in memory first and then handed over in one write.
    if (writeFileAtomically(path, dumpVisibleNodes(root), &error)) return true;
    VMLog("velmoratrix: cannot write the node dump %s: %s", path.c_str(), error.c_str());
    return false;
}
