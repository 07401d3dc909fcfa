#include "TestScene.h"

#include <map>
#include <vector>

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTexture2D.h"

namespace {

Ref<CCScene> makeLayersScene() {
    CGSize size = CCDirector::sharedDirector()->winSize();
    Ref<CCScene> scene = CCScene::node();
    // Blue at the top to green at the bottom: the default gradient runs downwards.
    Ref<CCLayerGradient> gradient = CCLayerGradient::layerWithColor(ccc4(0, 0, 255, 255), ccc4(0, 255, 0, 255));
    scene->addChild(gradient);
    // Red, white and black squares, a fifth of the height, along the bottom.
    double side = size.height / 5;
    const ccColor4B colors[] = {ccc4(255, 0, 0, 255), ccc4(255, 255, 255, 255), ccc4(0, 0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        Ref<CCLayerColor> square = CCLayerColor::layerWithColor(colors[i], side, side);
        square->setPosition(CGPointMake(side * (1 + 2 * i), side));
        scene->addChild(square);
    }
    return scene;
}

// A 32 x 32 point white square, centred at y 160 on black, moved by a
// sequence of two eased moves: from x 100 to x 400 in one second, then back
// to x 250 in half a second.
Ref<CCScene> makeActionsScene() {
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255)));
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
    Ref<CCSprite> sprite = CCSprite::spriteWithTexture(texture);
    sprite->setScale(4);  // the texture is 16 pixels, 8 points at scale 2
    sprite->setPosition(CGPointMake(100, 160));
    scene->addChild(sprite);
    Ref<CCActionInterval> there =
        CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(1.0, CGPointMake(400, 160)), 2.0f);
    Ref<CCActionInterval> back =
        CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(0.5, CGPointMake(250, 160)), 2.0f);
    sprite->runAction(CCSequence::actionOne(there, back));
    return scene;
}

// Text in every kind the engine draws, on dark grey: a bitmap-font label at
// the top, a TrueType label below it, an atlas label of digits, and a menu of
// two font items along the bottom.
Ref<CCScene> makeTextScene() {
    CGSize size = CCDirector::sharedDirector()->winSize();
    Ref<CCScene> scene = CCScene::node();
    Ref<CCLayerColor> background = CCLayerColor::layerWithColor(ccc4(40, 40, 40, 255));
    scene->addChild(background);
    if (Ref<CCLabelBMFont> bm = CCLabelBMFont::labelWithString("Bitmap font: Velmoratrix", "Arial20.fnt")) {
        bm->setPosition(CGPointMake(size.width / 2, size.height - 40));
        scene->addChild(bm);
    }
    if (Ref<CCLabelTTF> ttf = CCLabelTTF::labelWithString("TrueType label", "DejaVu Sans", 24)) {
        ttf->setColor(ccYELLOW);
        ttf->setPosition(CGPointMake(size.width / 2, size.height - 100));
        scene->addChild(ttf);
    }
    if (Ref<CCLabelAtlas> digits = CCLabelAtlas::labelWithString("0123.456", "cc_fps_images.png", 12, 32, '.')) {
        digits->setPosition(CGPointMake(size.width / 2 - 48, size.height / 2 - 16));
        scene->addChild(digits);
    }
    CCMenuItemFont::setFontName("DejaVu Sans");
    CCMenuItemFont::setFontSize(28);
    // Tapping "Play" turns the background dark blue, so that scripted touches
    // can be seen to arrive.
    CCLayerColor* backgroundLayer = background.get();
    Ref<CCMenuItemFont> play = CCMenuItemFont::itemWithString(
        "Play", [backgroundLayer](CCMenuItem*) { backgroundLayer->setColor(ccc3(20, 20, 120)); });
    Ref<CCMenuItemFont> options = CCMenuItemFont::itemWithString("Options");
    options->setColor(ccORANGE);
    Ref<CCMenu> menu = CCMenu::menuWithItems({play.get(), options.get()});
    menu->alignItemsHorizontallyWithPadding(60);
    menu->setPosition(CGPointMake(size.width / 2, 60));
    scene->addChild(menu);
    return scene;
}

std::map<std::string, TestSceneMaker>& registry() {
    static std::map<std::string, TestSceneMaker> scenes;
    return scenes;
}

const TestSceneRegistrar layersScene("layers", makeLayersScene);
const TestSceneRegistrar actionsScene("actions", makeActionsScene);
const TestSceneRegistrar textScene("text", makeTextScene);

}  // namespace

void registerTestScene(const std::string& name, TestSceneMaker maker) { registry()[name] = maker; }

bool isTestSceneName(const std::string& name) { return registry().count(name) != 0; }

std::string testSceneNames() {
    std::string names;
    for (const auto& [name, maker] : registry()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

Ref<CCScene> makeTestScene(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second();
}

namespace {
std::string& levelName() {
    static std::string name;
    return name;
}
}  // namespace

void setTestSceneLevel(const std::string& name) { levelName() = name; }
const std::string& testSceneLevel() { return levelName(); }
