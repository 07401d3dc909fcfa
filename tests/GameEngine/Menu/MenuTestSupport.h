#pragma once
// Helpers of the menu widget tests: an offscreen GL view on the 480 x 320
// phone with a bundle holding button images and a small bitmap font whose
// printable ASCII glyphs are all 8 x 10 pixels (advance 9, line height 12),
// and a screen class with named members and click handlers that journals
// every click.

#include <string>
#include <vector>

#include "../Graphics/GraphicsTestSupport.h"
#include "../Shell/SceneTestSupport.h"
#include "CCLabelBMFont.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineSprite.h"

// A screen with one member of each kind and handlers for "btnA" and "btnList".
class ClickLayer : public GameEngineMenuLayer {
public:
    GameEngineImageButton* btnA = nullptr;
    GameEngineImageButton* btnList = nullptr;
    GameEngineLabel* lbTitle = nullptr;
    GameEngineNodeProtocol* spAny = nullptr;  // a label, sprite or button
    std::vector<std::string> clicks;

    void setProperty(const std::string& name, CCNode* node) override {
        static const GameEngineMenuMembers members{
            menuMember("btnA", &ClickLayer::btnA),
            menuMember("btnList", &ClickLayer::btnList),
            menuMember("lbTitle", &ClickLayer::lbTitle),
            menuMember("spAny", &ClickLayer::spAny),
        };
        if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
    }
    SEL_CallFuncO clickHandler(std::string_view selector) const override {
        static const SelectorTable handlers{
            {"btnAClicked:", callfuncO_selector(ClickLayer::btnAClicked)},
            {"btnListClicked:", callfuncO_selector(ClickLayer::btnListClicked)},
            {"btnListClickedLeft:", callfuncO_selector(ClickLayer::btnListClickedLeft)},
            {"btnListClickedRight:", callfuncO_selector(ClickLayer::btnListClickedRight)},
        };
        if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
        return GameEngineMenuLayer::clickHandler(selector);
    }
    void btnAClicked(Object* sender) { note("A", sender); }
    void btnListClicked(Object* sender) { note("list", sender); }
    void btnListClickedLeft(Object* sender) { note("left", sender); }
    void btnListClickedRight(Object* sender) { note("right", sender); }

private:
    void note(const std::string& what, Object* sender) {
        clicks.push_back(what + (dynamic_cast<GameEngineImageButton*>(sender) ? "" : " (no button)"));
    }
};

class MenuGLTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        restartOn("iphone4");
        GameEngineRegisterClasses();
        ClassRegistry::registerClass<ClickLayer>("ClickLayer");
        ASSERT_TRUE(writeSolidPNG(bundle.file("btn.png"), 90, 40, 0, 0, 255, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("alt.png"), 20, 10, 255, 0, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("flagde.png"), 30, 20, 0, 255, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("page.png"), 16, 16, 255, 255, 255, 255));
        writeText(bundle.file("font.fnt"), fontText());
    }
    void TearDown() override {
        CCLabelBMFont::purgeCachedData();
        GameEngineMenuLayer::menuDescriptionCache().clear();
        GraphicsGLTest::TearDown();
    }

    static std::string fontText() {
        std::string fnt =
            "info face=\"Test\" size=12\ncommon lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1 packed=0\n"
            "page id=0 file=\"page.png\"\nchars count=95\n";
        for (int c = 32; c <= 126; ++c)
            fnt += "char id=" + std::to_string(c) +
                   " x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n";
        return fnt;
    }

    // "menu.menudata" with one scene "S" holding the given layers.
    void writeLayers(const Value& layers) {
        writePlist("menu.menudata", SceneFixture::menuWithScenes(Value::array({SceneFixture::sceneEntry("S", layers)})));
        GameEngineMenuLayer::menuDescriptionCache().clear();
    }
    static Value layer(const std::string& name, Value children) {
        return Value::dictionary({{"Name", name}, {"children", std::move(children)}});
    }
    // A button node on the phone at (x, y).
    static Value button(const std::string& name, double x, double y, Value::Dictionary extra = {}) {
        Value node = Value::dictionary({{"Name", name},
                                        {"Type", "Button"},
                                        {"image", "art/btn-hd.png"},
                                        {"positionIPhone.x", x},
                                        {"positionIPhone.y", y},
                                        {"opacity", 255}});
        for (auto& [key, value] : extra) node.set(key, value);
        return node;
    }
    static Value label(const std::string& name, Value::Dictionary extra = {}) {
        Value node = Value::dictionary({{"Name", name}, {"Type", "Label"}, {"font", "font.fnt"}, {"caption", "Hi"}});
        for (auto& [key, value] : extra) node.set(key, value);
        return node;
    }

    // A layer of class ClickLayer built from the layer entry "L".
    Ref<ClickLayer> makeLayer(const std::string& layerName = "L") {
        Ref<ClickLayer> l = makeRef<ClickLayer>();
        l->initFromDict("menu", layerName);
        return l;
    }
};
