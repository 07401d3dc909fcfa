// The menu description compiler (see MenuSources.h and content/menu/README.md).

#include "MenuSources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "BundleBuilder.h"
#include "PropertyList.h"

namespace {

// Node kinds as bits, for the keys each kind may carry.
constexpr int kButton = 1, kLabel = 2, kSprite = 4;

// How typedValue parses and checks a key's value.
enum class KeyKind { Integer, Real, Text, Image, Font };

// The rules for one description key: its value kind, the node kinds allowed to carry it as a bit
// mask, and an optional integer range.
struct KeySpec {
    KeyKind kind;
    int nodes;             // kinds that may carry it
    int64_t low = 0, high = 0;  // integer range when high > low
};

// Built once on first use. Any node key not listed here is rejected by handle.
const std::map<std::string, KeySpec>& nodeKeys() {
    static const std::map<std::string, KeySpec> keys{
        {"opacity", {KeyKind::Integer, kButton | kLabel | kSprite, 0, 255}},
        {"rotation", {KeyKind::Integer, kButton | kLabel | kSprite, -360, 360}},
        {"size.x", {KeyKind::Integer, kButton | kLabel, 0, 4096}},
        {"size.y", {KeyKind::Integer, kButton | kLabel, 0, 4096}},
        {"scale", {KeyKind::Real, kButton | kSprite}},
        {"type", {KeyKind::Integer, kButton, 0, 10}},
        {"class", {KeyKind::Text, kButton}},
        {"image", {KeyKind::Image, kButton}},
        {"imageAlternate", {KeyKind::Image, kButton}},
        {"caption", {KeyKind::Text, kButton | kLabel}},
        {"captionAlternate", {KeyKind::Text, kButton}},
        {"font", {KeyKind::Font, kButton | kLabel}},
        {"align.horizontal", {KeyKind::Integer, kButton | kLabel, 0, 2}},
        {"align.vertical", {KeyKind::Integer, kButton | kLabel, 0, 2}},
        {"margin.left", {KeyKind::Integer, kButton | kLabel, -1000, 1000}},
        {"margin.top", {KeyKind::Integer, kButton | kLabel, -1000, 1000}},
        {"margin.right", {KeyKind::Integer, kButton | kLabel, -1000, 1000}},
        {"margin.bottom", {KeyKind::Integer, kButton | kLabel, -1000, 1000}},
        {"hitMargin.left", {KeyKind::Integer, kButton, 0, 1000}},
        {"hitMargin.top", {KeyKind::Integer, kButton, 0, 1000}},
        {"hitMargin.right", {KeyKind::Integer, kButton, 0, 1000}},
        {"hitMargin.bottom", {KeyKind::Integer, kButton, 0, 1000}},
        {"color.useFromFont", {KeyKind::Integer, kButton | kLabel, 0, 1}},
        {"color", {KeyKind::Integer, kButton | kLabel, 0, 0xFFFFFF}},
        {"audioClick", {KeyKind::Text, kButton}},
        {"controllerButton", {KeyKind::Integer, kButton, 1, 16}},
        {"controllerOffset.x", {KeyKind::Integer, kButton, -1000, 1000}},
        {"controllerOffset.y", {KeyKind::Integer, kButton, -1000, 1000}},
        {"controllerScale", {KeyKind::Real, kButton}},
        {"controllerAlign.horizontal", {KeyKind::Integer, kButton, 0, 2}},
        {"controllerAlign.vertical", {KeyKind::Integer, kButton, 0, 2}},
        {"controllerOpacity", {KeyKind::Integer, kButton, 0, 255}},
        {"imageIPhone", {KeyKind::Image, kSprite}},
        {"imageIPhone5", {KeyKind::Image, kSprite}},
        {"imageIPad", {KeyKind::Image, kSprite}},
        {"zOrder", {KeyKind::Integer, kSprite, -1000, 1000}},
    };
    return keys;
}

// Keys written before the first node line. They belong to the layer itself, so their node mask is
// 0 and is never tested.
const std::map<std::string, KeySpec>& layerKeys() {
    static const std::map<std::string, KeySpec> keys{
        {"z", {KeyKind::Integer, 0, -100000, 100000}},
        {"editorOnly", {KeyKind::Integer, 0, 0, 1}},
        {"backgroundImageIPhone", {KeyKind::Image, 0}},
        {"backgroundImageIPhone5", {KeyKind::Image, 0}},
        {"backgroundImageIPad", {KeyKind::Image, 0}},
    };
    return keys;
}

// The three layouts every node is placed for: description key prefix and
// logical screen size in points.
struct Layout {
    // The prefix of the .x/.y pair that place writes for this layout.
    const char* key;
    double width, height;
};
// Every "at" line is converted for all three layouts in this order.
constexpr Layout kLayouts[] = {{"positionIPhone", 480, 320}, {"positionIPhone5", 568, 320}, {"positionIPad", 512, 384}};

// Edge anchors: fractions of the screen width and height.
const std::map<std::string, std::pair<double, double>>& anchors() {
    // Each anchor gives x and y as fractions of the screen. For example, "topright" on the 480 x
    // 320 layout is the point (480, 320) before the offsets are added.
    static const std::map<std::string, std::pair<double, double>> table{
        {"center", {0.5, 0.5}},  {"top", {0.5, 1}},        {"bottom", {0.5, 0}},     {"left", {0, 0.5}},
        {"right", {1, 0.5}},     {"topleft", {0, 1}},      {"topright", {1, 1}},     {"bottomleft", {0, 0}},
        {"bottomright", {1, 0}},
    };
    return table;
}

// Placeholders that the code fills with another image of the same size, by
// layer; a node of these names must say which images it stands for.
const std::set<std::pair<std::string, std::string>>& requiredSwaps() {
    // Pairs of a layer name and a sprite name. compile fails when such a sprite is authored
    // without a "swap" line.
    static const std::set<std::pair<std::string, std::string>> table{
        {"LrPackSelectNode", "spPreviewLocked"}, {"LrPackSelectNode", "spPreviewUnlocked"},
        {"LrTrackSelectNode", "spPreview"},      {"LrTrackSelectNode", "spStarOn1"},
        {"LrTrackSelectNode", "spStarOn2"},      {"LrTrackSelectNode", "spStarOn3"},
    };
    return table;
}

// Members the code assigns or never hides: authoring them breaks the screen.
const std::map<std::pair<std::string, std::string>, const char*>& forbiddenNodes() {
    // Pairs of a layer name and a node name that compile rejects outright, each with the reason
    // printed in the error.
    static const std::map<std::pair<std::string, std::string>, const char*> table{
        {{"LrPackSelectNode", "spPreview"}, "the code picks the preview in use; author spPreviewLocked/Unlocked"},
        {{"LrTrackSelectNode", "spLocked"}, "tracks are never locked and nothing hides it"},
    };
    return table;
}

// Strips spaces, tabs and carriage returns at both ends; a line made only of these becomes empty.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A whole number (decimal, or hexadecimal after "0x").
std::optional<int64_t> parseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Only an "0x" followed by at least one character counts as hexadecimal. A bare "0x" is parsed
    // as decimal and fails on the "x".
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // errno catches values outside the range of long long. *end rejects trailing text, so "12px"
    // is refused.
    if (errno || !end || *end) return std::nullopt;
    return v;
}

std::optional<double> parseReal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Trailing text and non-finite values such as "inf" or "nan" are refused.
    if (!end || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Splits on any run of whitespace, so repeated spaces give no empty words.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One node while it is being read. line is the line of its "button/label/sprite" header, where its
// completion errors point. placed is set by "at", and swaps holds the "swap" images.
struct NodeSource {
    int kind = 0;
    std::string type;  // "Button", "Label", "Sprite"
    std::string name;
    int line = 0;
    Value dict = Value::dictionary();
    bool placed = false;
    std::vector<std::string> swaps;
};

// Turns one .layer text into a layer dictionary. It holds references to the source and the assets,
// so both must outlive it. compile moves its results out and is meant to run once.
class LayerCompiler {
public:
    LayerCompiler(const MenuSource& source, const MenuAssets& assets) : _source(source), _assets(assets) {}

    // Each non-blank line that does not start with '#' is a key followed by the rest of the line
    // as its value. Once the lines are read, the file-wide rules are checked: the layer name
    // matches the file stem, no forbidden node is present, and every required placeholder has
    // swaps.
    Value compile() {
        std::istringstream in(_source.text);
        std::string raw;
        int lineNo = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            // _line always holds the line being handled, so fail can report it.
            _line = lineNo;
            const std::string line = trim(raw);
            if (line.empty() || line[0] == '#') continue;
            const size_t space = line.find_first_of(" \t");
            const std::string key = line.substr(0, space);
            // A key with nothing after it gets an empty value.
            const std::string value = space == std::string::npos ? std::string() : trim(line.substr(space));
            handle(key, value);
        }
        // The last node has no following header to close it, so it is finished here.
        finishNode();
        if (_layerName.empty()) fail("", "no \"layer NAME\" line");
        const std::string stem = std::filesystem::path(_source.path).stem().string();
        // For example, "layer LrMain" must sit in LrMain.layer.
        if (stem != _layerName) fail("", "the layer \"" + _layerName + "\" must be in a file named " + _layerName + ".layer");
        for (const auto& [member, reason] : forbiddenNodes())
            if (member.first == _layerName && _names.count(member.second)) {
                // These checks run after the whole file is read, so the error position is moved
                // back to the node's header line.
                _line = _nodeLines[member.second];
                fail(member.second, std::string("must not be authored: ") + reason);
            }
        for (const auto& member : requiredSwaps())
            if (member.first == _layerName && _names.count(member.second) && !_swapped.count(member.second)) {
                _line = _nodeLines[member.second];
                fail(member.second, "a placeholder must name the images swapped into it (swap NAME.png ...)");
            }
        _layer.set("Name", _layerName);
        _layer.set("children", Value(std::move(_children)));
        return std::move(_layer);
    }

    const std::string& layerName() const { return _layerName; }

private:
    // Messages read "PATH:LINE: NODE: message"; the node part is left out when node is empty.
    [[noreturn]] void fail(const std::string& node, const std::string& message) const {
        throw BuildError(_source.path + ":" + std::to_string(_line) + ": " + (node.empty() ? "" : node + ": ") + message);
    }

    // The order of the tests matters. "layer" must come first; a node header closes the previous
    // node; keys before any node go to the layer; all later keys go to the current node.
    void handle(const std::string& key, const std::string& value) {
        if (key == "layer") {
            if (!_layerName.empty()) fail("", "a second \"layer\" line");
            if (value.empty() || value.find_first_of(" \t") != std::string::npos) fail("", "\"layer\" takes one name");
            _layerName = value;
            return;
        }
        if (_layerName.empty()) fail("", "the file must start with \"layer NAME\"");
        if (key == "button" || key == "label" || key == "sprite") {
            finishNode();
            _node = NodeSource{};
            _node->kind = key == "button" ? kButton : key == "label" ? kLabel : kSprite;
            _node->type = key == "button" ? "Button" : key == "label" ? "Label" : "Sprite";
            _node->line = _line;
            if (value.find_first_of(" \t") != std::string::npos) fail(value, "a node name is one word");
            _node->name = value;
            // Unnamed nodes are allowed. They are not checked for duplicates and cannot be looked
            // up in _nodeLines.
            if (!value.empty() && !_names.insert(value).second) fail(value, "a second node of this name");
            if (!value.empty()) _nodeLines[value] = _line;
            return;
        }
        // No node has started yet, so the key must be one of the layer keys.
        if (!_node) {
            auto spec = layerKeys().find(key);
            if (spec == layerKeys().end()) fail("", "unknown layer key \"" + key + "\"");
            _layer.set(key, typedValue("", key, spec->second, value));
            return;
        }
        const std::string& node = _node->name;
        if (key == "at") {
            place(value);
            return;
        }
        if (key == "swap") {
            if (_node->kind != kSprite) fail(node, "only sprites are placeholders");
            _node->swaps = words(value);
            if (_node->swaps.empty()) fail(node, "\"swap\" names at least one image");
            _swapped.insert(node);
            return;
        }
        // Keys beginning with "position" would clash with the layout pairs that place writes.
        if (key.rfind("position", 0) == 0)
            fail(node, "positions come from \"at ANCHOR X Y\", written for every layout");
        auto spec = nodeKeys().find(key);
        if (spec == nodeKeys().end()) fail(node, "unknown key \"" + key + "\"");
        // For example, "scale" carries kButton | kSprite, so on a label 2 & 5 is 0 and the key is
        // refused.
        if (!(spec->second.nodes & _node->kind)) fail(node, "\"" + key + "\" is not a key of a " + _node->type);
        // The check is made before the set, so a repeated key is an error rather than an
        // overwrite.
        if (_node->dict.find(key)) fail(node, "\"" + key + "\" given twice");
        _node->dict.set(key, typedValue(node, key, spec->second, value));
    }

    // One pair of surrounding double quotes is removed first, so caption "Play" stores Play. This
    // makes leading or trailing spaces possible inside a quoted value.
    Value typedValue(const std::string& node, const std::string& key, const KeySpec& spec, const std::string& raw) {
        std::string value = raw;
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        switch (spec.kind) {
            case KeyKind::Integer: {
                std::optional<int64_t> v = parseInteger(value);
                if (!v) fail(node, "\"" + key + "\" must be a whole number");
                // The range is applied only when high > low. The Image and Text entries leave both
                // at 0, so they have no range.
                if (spec.high > spec.low && (*v < spec.low || *v > spec.high))
                    fail(node, "\"" + key + "\" must be from " + std::to_string(spec.low) + " to " + std::to_string(spec.high));
                return Value(*v);
            }
            case KeyKind::Real: {
                std::optional<double> v = parseReal(value);
                // Real keys all share the fixed range 0 to 100, whatever their spec says.
                if (!v || *v < 0 || *v > 100) fail(node, "\"" + key + "\" must be a number from 0 to 100");
                return Value(*v);
            }
            case KeyKind::Image:
                checkImage(node, value);
                return Value(value);
            case KeyKind::Font:
                // The name must be a plain file name with at least one character before ".fnt".
                if (!isPlainFileName(value) || value.size() < 5 || value.substr(value.size() - 4) != ".fnt")
                    fail(node, "\"" + key + "\" must name a .fnt file");
                if (!_assets.fontExists(value)) fail(node, "no font " + value + " (and its -hd twin) in the bundle");
                return Value(value);
            case KeyKind::Text:
                return Value(value);
        }
        return Value();
    }

    void checkImage(const std::string& node, const std::string& name) {
        // An empty image name is accepted without any lookup.
        if (name.empty()) return;  // an imageless button
        if (!isPlainFileName(name) || name.find("-hd") != std::string::npos)
            fail(node, "images are plain file names without \"-hd\": " + name);
        // imageSizes finds nothing unless both the plain image and its -hd twin are present in the
        // output folder.
        if (!_assets.imageSizes(name)) fail(node, "no image " + name + " (and its -hd twin) in the bundle");
    }

    // "at ANCHOR DX DY" is written as positionIPhone, positionIPhone5 and positionIPad pairs. For
    // example, "at topright -10 -20" gives (470, 300), (558, 300) and (502, 364).
    void place(const std::string& value) {
        const std::string& node = _node->name;
        std::vector<std::string> w = words(value);
        if (_node->placed) fail(node, "\"at\" given twice");
        if (w.size() != 3) fail(node, "\"at\" takes an anchor and two offsets: at bottomleft 40 30");
        auto anchor = anchors().find(w[0]);
        if (anchor == anchors().end())
            fail(node, "unknown anchor \"" + w[0] + "\" (center, top, bottom, left, right, topleft, topright, bottomleft, bottomright)");
        std::optional<int64_t> dx = parseInteger(w[1]), dy = parseInteger(w[2]);
        if (!dx || !dy) fail(node, "the offsets of \"at\" are whole points");
        for (const Layout& layout : kLayouts) {
            const int64_t x = int64_t(std::lround(anchor->second.first * layout.width)) + *dx;
            const int64_t y = int64_t(std::lround(anchor->second.second * layout.height)) + *dy;
            _node->dict.set(std::string(layout.key) + ".x", Value(x));
            _node->dict.set(std::string(layout.key) + ".y", Value(y));
        }
        _node->placed = true;
    }

    // The node is moved out and _node cleared before any check. While checking, _line points at
    // the node's header line; it is restored at the end.
    void finishNode() {
        if (!_node) return;
        NodeSource node = std::move(*_node);
        _node.reset();
        const int saved = _line;
        _line = node.line;
        const std::string& name = node.name;
        // d refers to node.dict, so the defaults set below are also seen through d.
        const Value& d = node.dict;
        if (!node.placed) fail(name, "no position: add \"at ANCHOR X Y\"");
        // An unset opacity is written explicitly as fully opaque, 255.
        if (!d.find("opacity")) node.dict.set("opacity", Value(255));
        switch (node.kind) {
            case kButton: {
                if (!d.find("image")) fail(name, "a button needs \"image\" (empty for an imageless button)");
                const int64_t type = d.find("type") ? d["type"].intValue() : 0;
                const Value* alternate = d.find("imageAlternate");
                // Type 1 is a toggle. It needs a non-empty "image" and an "imageAlternate" that
                // differs from it. Any other type must not carry "imageAlternate".
                if (type == 1) {
                    if (!alternate || d["image"].asString().empty() || alternate->asString() == d["image"].asString())
                        fail(name, "a toggle needs \"image\" (its off look) and a different \"imageAlternate\" (its on look)");
                } else if (alternate) {
                    fail(name, "\"imageAlternate\" is the on look of a toggle (type 1)");
                }
                // A controller binding without a scale gets the default scale 1.0.
                if (d.find("controllerButton") && !d.find("controllerScale")) node.dict.set("controllerScale", Value(1.0));
                if (d.find("caption") && !d.find("font")) fail(name, "a caption needs a \"font\"");
                break;
            }
            case kLabel:
                if (!d.find("font")) fail(name, "a label needs a \"font\"");
                break;
            case kSprite: {
                if (!d.find("imageIPhone")) fail(name, "a sprite needs \"imageIPhone\"");
                const int64_t z = d.find("zOrder") ? d["zOrder"].intValue() : 0;
                // Once a button or label has appeared, a later sprite must give a non-zero zOrder.
                // For example, a panel sprite after the first label without a zOrder fails here.
                if (z == 0 && !_firstControl.empty())
                    fail(name, "a sprite at zOrder 0 after " + _firstControl +
                                   " covers it: put panels before buttons and labels, or give a zOrder");
                checkSwaps(node);
                break;
            }
        }
        // This is recorded after the node's own checks, so only later sprites are measured against
        // it. An unnamed control is described as "a Button" or "a Label".
        if ((node.kind == kButton || node.kind == kLabel) && _firstControl.empty())
            _firstControl = name.empty() ? std::string("a ") + node.type : name;
        // "Type" and "Name" are added last, after all defaults are in place.
        node.dict.set("Type", Value(node.type));
        if (!name.empty()) node.dict.set("Name", Value(name));
        _children.push_back(std::move(node.dict));
        _line = saved;
    }

    // Each swapped image must pass checkImage. When both sizes are known, the (plain, -hd) size
    // pair must match the placeholder's own pair exactly.
    void checkSwaps(const NodeSource& node) {
        if (node.swaps.empty()) return;
        const std::string image = node.dict["imageIPhone"].asString();
        auto own = _assets.imageSizes(image);
        for (const std::string& swap : node.swaps) {
            checkImage(node.name, swap);
            auto other = _assets.imageSizes(swap);
            // Only the plain sizes are printed; a mismatch of the -hd twins is covered by the
            // closing remark.
            if (own && other && *own != *other)
                fail(node.name, "the placeholder " + image + " is " + std::to_string(own->first.first) + "x" +
                                    std::to_string(own->first.second) + " pixels but " + swap + " is " +
                                    std::to_string(other->first.first) + "x" + std::to_string(other->first.second) +
                                    " (or their -hd twins differ)");
        }
    }

    const MenuSource& _source;
    const MenuAssets& _assets;
    int _line = 0;
    std::string _layerName;
    Value _layer = Value::dictionary();
    Value::Array _children;
    // Set from a node header line until the next header or the end of the file.
    std::optional<NodeSource> _node;
    // _names holds only non-empty node names. _swapped holds the nodes that had a "swap" line.
    std::set<std::string> _names, _swapped;
    std::map<std::string, int> _nodeLines;
    // Empty until the first button or label is finished.
    std::string _firstControl;  // the first button or label of the layer
};

// Width and height of a PNG file from its header; nothing when it is not one.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    // The whole file is read. The width and height are the big-endian words at bytes 16 and 20,
    // inside the IHDR chunk that follows the 8-byte signature, so at least 24 bytes are needed.
    std::optional<Bytes> bytes = readFileBytes(path);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!bytes || bytes->size() < 24 || !std::equal(signature, signature + 8, bytes->begin())) return std::nullopt;
    auto be32 = [&](size_t at) {
        return int((uint32_t((*bytes)[at]) << 24) | (uint32_t((*bytes)[at + 1]) << 16) |
                   (uint32_t((*bytes)[at + 2]) << 8) | uint32_t((*bytes)[at + 3]));
    };
    return std::make_pair(be32(16), be32(20));
}

// The marker goes before the last dot: "play.png" becomes "play-hd.png", "a.b.png" becomes
// "a.b-hd.png", and a name with no dot simply gets "-hd" appended.
std::string hdName(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name + "-hd" : name.substr(0, dot) + "-hd" + name.substr(dot);
}

}  // namespace

// Layers keep the order of sources, and a layer name may appear only once. They are nested as
// root.children (a dictionary named "menu") → its children array → one scene "ScGame" → its
// children, the layers.
Value compileMenuSources(const std::vector<MenuSource>& sources, const MenuAssets& assets) {
    Value::Array layers;
    std::set<std::string> seen;
    for (const MenuSource& source : sources) {
        LayerCompiler compiler(source, assets);
        Value layer = compiler.compile();
        if (!seen.insert(compiler.layerName()).second)
            throw BuildError(source.path + ": a second layer named " + compiler.layerName());
        layers.push_back(std::move(layer));
    }
    Value scene = Value::dictionary({{"Name", Value("ScGame")}, {"children", Value(std::move(layers))}});
    Value document = Value::dictionary({{"Name", Value("menu")}, {"children", Value(Value::Array{std::move(scene)})}});
    return Value::dictionary({{"children", std::move(document)}});
}

std::vector<std::string> buildMenuDescription(const std::string& contentDir, const std::string& outDir) {
    const std::filesystem::path dir = std::filesystem::path(contentDir) / "menu";
    std::error_code ec;
    // Without a menu folder nothing is compiled and no file is reported.
    if (!std::filesystem::is_directory(dir, ec)) return {};
    // A menu.menudata left in the content folder stops the build, so that only the compiled
    // description is used.
    if (std::filesystem::exists(std::filesystem::path(contentDir) / "menu.menudata"))
        throw BuildError(contentDir + "/menu.menudata: the menu description is compiled from " + dir.string() +
                         "; remove the written file");
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".layer") paths.push_back(entry.path());
    // Sorted paths give a stable layer order, so the same sources always produce the same output.
    std::sort(paths.begin(), paths.end());
    std::vector<MenuSource> sources;
    for (const auto& path : paths) {
        std::string error;
        std::optional<Bytes> bytes = readFileBytes(path.string(), &error);
        if (!bytes) throw BuildError(path.string() + ": " + error);
        sources.push_back({path.string(), std::string(bytes->begin(), bytes->end())});
    }
    // Images and fonts are looked up in outDir, so they must already be written there before this
    // runs. The lambdas capture by reference and are only used within this call.
    MenuAssets assets;
    // Returns the (plain, -hd) pixel sizes, or nothing when either file is missing or is not a
    // PNG.
    assets.imageSizes = [&](const std::string& name) -> std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> {
        auto plain = pngSize(outDir + "/" + name);
        auto hd = pngSize(outDir + "/" + hdName(name));
        if (!plain || !hd) return std::nullopt;
        return std::make_pair(*plain, *hd);
    };
    assets.fontExists = [&](const std::string& name) {
        return std::filesystem::is_regular_file(outDir + "/" + name) &&
               std::filesystem::is_regular_file(outDir + "/" + hdName(name));
    };
    const Value root = compileMenuSources(sources, assets);
    const std::string target = outDir + "/menu.menudata";
    writeOutput(target, PropertyList::toXML(root));
    return {target};
}
