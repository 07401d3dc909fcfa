#pragma once
// The menu description compiler: "menu.menudata" (the scene "ScGame" with
// every screen layer) from one readable source per layer in CONTENT/menu/.
// The source format is described in content/menu/README.md. The compiler
// writes every node's three position pairs from one edge-anchored position,
// "opacity" 255 unless given, the exact "Type" and "controllerScale" 1 beside
// each "controllerButton", and refuses what the game would show wrongly: a
// panel sprite after a button, a toggle without its two looks, a missing
// image or font, a tile placeholder whose size differs from the images
// swapped into it. Every error names the file, the line and the node.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Value.h"

struct MenuSource {
    std::string path;  // for messages; its stem must equal the layer name
    std::string text;
};

// What the compiler asks of the bundle being built.
struct MenuAssets {
    // Pixel size of an image file (plain name, e.g. "logo.png") and of its
    // "-hd" twin: {plain, hd}; nothing when either is missing.
    std::function<std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>>(const std::string&)> imageSizes;
    // Whether a bitmap font (plain name, e.g. "menuFont.fnt") and its "-hd"
    // twin exist.
    std::function<bool(const std::string&)> fontExists;
};

// The description's root (sources in the order given). Throws BuildError.
Value compileMenuSources(const std::vector<MenuSource>& sources, const MenuAssets& assets);

// Compiles CONTENT/menu/*.layer into OUT/menu.menudata, looking images and
// fonts up in OUT (so it runs after the art and fonts are written). Returns
// the files written (none when there is no CONTENT/menu folder).
std::vector<std::string> buildMenuDescription(const std::string& contentDir, const std::string& outDir);
