// "menus": the menu widgets together, from the sample description
// "menus.menudata" of the test bundle (--bundle build*/app/testbundle): a
// title label, a Play button and a sound toggle with captions, a status
// label, a paged row of three pages with its dots, a running score label,
// and an achievement banner that slides in from the top. Play and the toggle
// write to the status label; Play also queues a banner.

#include "CCDirector.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineNotificationCenter.h"
#include "GameEngineScoreLabelBMFont.h"
#include "GameEngineScrollLayer.h"
#include "GameEngineSprite.h"
#include "TestScene.h"

namespace {

class MenusSampleLayer : public GameEngineMenuLayer {
public:
    GameEngineImageButton* btnPlay = nullptr;
    GameEngineImageButton* btnSound = nullptr;
    GameEngineLabel* lbTitle = nullptr;
    GameEngineLabel* lbStatus = nullptr;

    void setProperty(const std::string& name, CCNode* node) override {
        static const GameEngineMenuMembers members{
            menuMember("btnPlay", &MenusSampleLayer::btnPlay),
            menuMember("btnSound", &MenusSampleLayer::btnSound),
            menuMember("lbTitle", &MenusSampleLayer::lbTitle),
            menuMember("lbStatus", &MenusSampleLayer::lbStatus),
        };
        if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
    }
    SEL_CallFuncO clickHandler(std::string_view selector) const override {
        static const SelectorTable handlers{
            {"btnPlayClicked:", callfuncO_selector(MenusSampleLayer::btnPlayClicked)},
            {"btnSoundClicked:", callfuncO_selector(MenusSampleLayer::btnSoundClicked)},
        };
        if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
        return GameEngineMenuLayer::clickHandler(selector);
    }

    void btnPlayClicked(Object*) {
        if (lbStatus) lbStatus->setString("Played");
        GameEngineNotificationCenter::defaultCenter()->notifyWithTitle("Play", "The button was pressed");
    }
    void btnSoundClicked(Object*) {
        if (lbStatus && btnSound) lbStatus->setString(btnSound->toggled() ? "Sound On" : "Sound Off");
    }
};

// Shows the seconds since the scene started in a score label.
class ClockLabel : public CCNode {
public:
    static Ref<ClockLabel> make() {
        Ref<ClockLabel> node = makeRef<ClockLabel>();
        node->init();
        node->_label = GameEngineScoreLabelBMFont::labelWithString("0", "Arial20.fnt");
        if (node->_label) {
            node->_label->setAnchorPoint(CGPointMake(0, 1));
            node->addChild(node->_label);
        }
        return node;
    }
    void onEnter() override {
        CCNode::onEnter();
        scheduleUpdate();
    }
    void onExit() override {
        unscheduleUpdate();
        CCNode::onExit();
    }
    void update(double dt) override {
        _seconds += dt;
        if (_label) _label->setScore(float(_seconds));
    }

private:
    Ref<GameEngineScoreLabelBMFont> _label;
    double _seconds = 0;
};

Ref<CCScene> makeMenusScene() {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const CGSize screen = device->logicalScreenSize();
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccColor4B{32, 72, 96, 255}), -10);

    // Three pages, each with a marker near its bottom-left corner.
    std::vector<Ref<CCNode>> pages;
    for (int i = 0; i < 3; ++i) {
        Ref<CCLayer> page = CCLayer::node();
        if (Ref<CCSprite> marker = CCSprite::spriteWithFile("menuButtonSmall.png")) {
            marker->setPosition(CGPointMake(40, 40 + 20 * i));
            page->addChild(marker);
        }
        pages.push_back(Ref<CCNode>(page.get()));
    }
    Ref<GameEngineScrollLayer> row = GameEngineScrollLayer::nodeWithLayers(pages, 0);
    row->setShowPagesIndicator(true);
    row->setPagesIndicatorPosition(CGPointMake(screen.width / 2, 20));
    scene->addChild(row, -5);

    Ref<MenusSampleLayer> layer = makeRef<MenusSampleLayer>();
    layer->initFromDict("menus", "LrMenusSample");
    scene->addChild(layer, layer->initialZOrder());
    layer->show();

    Ref<ClockLabel> clock = ClockLabel::make();
    clock->setPosition(CGPointMake(10, screen.height - 10));
    scene->addChild(clock, 5);

    GameEngineNotificationCenter::defaultCenter()->notifyWithTitle("Achievement Unlocked", "Menus sample");
    return scene;
}

const TestSceneRegistrar reg("menus", makeMenusScene);

}  // namespace
