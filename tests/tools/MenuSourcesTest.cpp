// The menu description compiler: layer sources in, the description's scene
// out, with its rules enforced and every error naming file, line and node.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BundleBuilder.h"
#include "MenuSources.h"

namespace {

using Size = std::pair<int, int>;

// A bundle of a few images (plain and -hd sizes) and one font.
MenuAssets fixtureAssets() {
    // Maps each image name to its plain and -hd sizes. a.png and b.png match, c.png is one pixel
    // wider in both sizes, and hdonly.png matches a.png in its plain size but not in its -hd
    // height; the placeholder cases rely on these differences. The map is static, so the lambda
    // below can use it without capturing it.
    static const std::map<std::string, std::pair<Size, Size>> images{
        {"a.png", {{40, 20}, {80, 40}}},     {"b.png", {{40, 20}, {80, 40}}},
        {"c.png", {{41, 20}, {82, 40}}},     {"hdonly.png", {{40, 20}, {80, 41}}},
        {"bg.png", {{480, 320}, {960, 640}}},
    };
    MenuAssets assets;
    // Names that are not in the map give std::nullopt, and the "missing image" case uses such a
    // name.
    assets.imageSizes = [](const std::string& name) -> std::optional<std::pair<Size, Size>> {
        auto it = images.find(name);
        if (it == images.end()) return std::nullopt;
        return it->second;
    };
    // Only f.fnt counts as an existing font, so g.fnt triggers the missing-font error.
    assets.fontExists = [](const std::string& name) { return name == "f.fnt"; };
    return assets;
}

// Compiles a single source at "menu/NAME.layer". Its base name must equal the name on its layer
// line, as the "file named after another layer" case checks.
Value compile(const std::string& name, const std::string& text) {
    return compileMenuSources({{"menu/" + name + ".layer", text}}, fixtureAssets());
}

// The error text of compiling, or "" when it compiles.
std::string errorOf(const std::string& name, const std::string& text) {
    try {
        compile(name, text);
    } catch (const BuildError& e) {
        return e.what();
    }
    return "";
}

// root's children hold the scene list. Its first entry is the ScGame scene, and that scene's first
// child is the only layer compiled here.
const Value& firstLayer(const Value& root) { return root["children"]["children"][0]["children"][0]; }

// An "at" anchor with an offset becomes a position per layout, using 480 x 320 for IPhone, 568 x
// 320 for IPhone5 and 512 x 384 for IPad. Top-right with -30 -40 gives 450/280, 538/280 and
// 482/344. Center gives half the size, 256/192 on IPad, and bottom-left with 10 20 gives 10/20.
// Opacity defaults to 255, controllerScale becomes 1.0 once controllerButton is set, and the hex
// color arrives as an integer.
TEST(MenuSources, WritesTheSceneWithPositionsPerLayoutOpacityTypeAndControllerScale) {
    const Value root = compile("L",
                               "layer L\n"
                               "z 20\n"
                               "backgroundImageIPhone bg.png\n"
                               "sprite spBack\n  imageIPhone a.png\n  at bottomleft 10 20\n"
                               "button btnPlay\n  image a.png\n  at topright -30 -40\n  controllerButton 1\n"
                               "label lbTitle\n  font f.fnt\n  caption \" 0/30 \"\n  at center 0 0\n  opacity 80\n"
                               "  color 0xFFA500\n");
    EXPECT_EQ(root["children"]["children"][0]["Name"].asString(), "ScGame");
    const Value& layer = firstLayer(root);
    EXPECT_EQ(layer["Name"].asString(), "L");
    EXPECT_EQ(layer["z"].intValue(), 20);
    EXPECT_EQ(layer["backgroundImageIPhone"].asString(), "bg.png");
    const Value& nodes = layer["children"];
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]["Type"].asString(), "Sprite");
    EXPECT_EQ(nodes[0]["positionIPhone.x"].intValue(), 10);
    EXPECT_EQ(nodes[0]["positionIPad.y"].intValue(), 20);
    // Top-right: 480 x 320, 568 x 320, 512 x 384.
    const Value& play = nodes[1];
    EXPECT_EQ(play["Type"].asString(), "Button");
    EXPECT_EQ(play["positionIPhone.x"].intValue(), 450);
    EXPECT_EQ(play["positionIPhone.y"].intValue(), 280);
    EXPECT_EQ(play["positionIPhone5.x"].intValue(), 538);
    EXPECT_EQ(play["positionIPhone5.y"].intValue(), 280);
    EXPECT_EQ(play["positionIPad.x"].intValue(), 482);
    EXPECT_EQ(play["positionIPad.y"].intValue(), 344);
    EXPECT_EQ(play["opacity"].intValue(), 255);
    EXPECT_EQ(play["controllerButton"].intValue(), 1);
    EXPECT_DOUBLE_EQ(play["controllerScale"].doubleValue(), 1.0);
    const Value& title = nodes[2];
    EXPECT_EQ(title["Type"].asString(), "Label");
    EXPECT_EQ(title["caption"].asString(), " 0/30 ");
    EXPECT_EQ(title["opacity"].intValue(), 80);
    EXPECT_EQ(title["color"].intValue(), 0xFFA500);
    EXPECT_EQ(title["positionIPad.x"].intValue(), 256);
    EXPECT_EQ(title["positionIPad.y"].intValue(), 192);
}

TEST(MenuSources, RefusesWhatTheGameWouldShowWrongly) {
    struct Case {
        const char* what;
        const char* layer;
        std::string text;
        const char* message;  // part of the error; the line number is checked too
        int line;
    };
    const std::string head = "layer L\n";
    const Case cases[] = {
        {"no position", "L", head + "button b\n image a.png\n", "L.layer:2: b: no position", 2},
        {"a direct position", "L", head + "button b\n image a.png\n positionIPhone.x 3\n", "b: positions come from", 4},
        {"unknown key", "L", head + "button b\n image a.png\n imgae a.png\n", "b: unknown key \"imgae\"", 4},
        {"key of another kind", "L", head + "label l\n font f.fnt\n image a.png\n", "is not a key of a Label", 4},
        {"type out of range", "L", head + "button b\n image a.png\n type 11\n", "\"type\" must be from 0 to 10", 4},
        {"controller key out of range", "L", head + "button b\n image a.png\n controllerButton 17\n", "from 1 to 16", 4},
        {"toggle without its on look", "L", head + "button t\n image a.png\n type 1\n at center 0 0\n",
         "t: a toggle needs", 2},
        {"toggle with one look twice", "L",
         head + "button t\n image a.png\n imageAlternate a.png\n type 1\n at center 0 0\n", "t: a toggle needs", 2},
        {"on look on a push button", "L", head + "button p\n image a.png\n imageAlternate b.png\n at center 0 0\n",
         "is the on look of a toggle", 2},
        {"panel after a button", "L",
         head + "button b\n image a.png\n at center 0 0\nsprite panel\n imageIPhone a.png\n at center 0 0\n",
         "panel: a sprite at zOrder 0 after b", 5},
        {"missing image", "L", head + "button b\n image nothere.png\n", "b: no image nothere.png", 3},
        {"image with -hd", "L", head + "sprite s\n imageIPhone a-hd.png\n", "without \"-hd\"", 3},
        {"missing font", "L", head + "label l\n font g.fnt\n at center 0 0\n", "no font g.fnt", 3},
        {"label without font", "L", head + "label l\n at center 0 0\n", "l: a label needs a \"font\"", 2},
        {"twice the same node", "L", head + "sprite s\n imageIPhone a.png\n at center 0 0\nsprite s\n",
         "s: a second node", 5},
        {"placeholder of another size", "L",
         head + "sprite s\n imageIPhone a.png\n swap b.png c.png\n at center 0 0\n", "is 40x20 pixels but c.png is 41x20", 2},
        {"placeholder whose -hd differs", "L",
         head + "sprite s\n imageIPhone a.png\n swap hdonly.png\n at center 0 0\n", "hdonly.png", 2},
        {"required placeholder without swap", "LrTrackSelectNode",
         "layer LrTrackSelectNode\nsprite spStarOn1\n imageIPhone a.png\n at center 0 0\n", "spStarOn1: a placeholder", 2},
        {"forbidden member", "LrTrackSelectNode",
         "layer LrTrackSelectNode\nsprite spLocked\n imageIPhone a.png\n at center 0 0\n", "spLocked: must not be authored", 2},
        {"file named after another layer", "M", head, "must be in a file named L.layer", 1},
        {"no layer line", "L", "button b\n", "must start with \"layer NAME\"", 1},
    };
    // Each error must contain its text and ".layer:LINE:" for the expected line. Below, swapping
    // in b.png passes because it has a.png's sizes in both resolutions. A sprite after a button
    // passes once it has a nonzero zOrder.
    for (const Case& c : cases) {
        const std::string error = errorOf(c.layer, c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(".layer:" + std::to_string(c.line) + ":"), std::string::npos) << c.what << ": " << error;
    }
    // The same placeholder with images of its size compiles.
    EXPECT_EQ(errorOf("L", head + "sprite s\n imageIPhone a.png\n swap b.png\n at center 0 0\n"), "");
    // Panels with a zOrder may follow buttons.
    EXPECT_EQ(errorOf("L", head + "button b\n image a.png\n at center 0 0\nsprite over\n imageIPhone a.png\n"
                                  " zOrder 2\n at center 0 0\n"),
              "");
}

// Layer names must be unique across all sources, even when the files sit in different directories.
TEST(MenuSources, TwoLayersOfOneNameAreRefused) {
    EXPECT_THROW(compileMenuSources({{"a/L.layer", "layer L\n"}, {"b/L.layer", "layer L\n"}}, fixtureAssets()),
                 BuildError);
}

}  // namespace
