// Menu layers built from the description: node kinds, binding by name and
// kind, touch and key routing to the buttons, and the click handlers.
#include <gtest/gtest.h>

#include "Log.h"
#include "MenuTestSupport.h"

namespace {

class MenuLayerTest : public MenuGLTest {};

TEST_F(MenuLayerTest, NodesAreMadeByTypeAndBoundByNameAndKind) {
    Value::Array children{
        button("btnA", 100, 100),
        // No "Type": a button, bound to a node-protocol member.
        Value::dictionary({{"Name", "spAny"}, {"image", "btn.png"}}),
        // A label named like a button member is not bound to it.
        label("btnList"),
        label("lbTitle"),
        // Another spelling of the type makes nothing.
        Value::dictionary({{"Name", "x1"}, {"Type", "button"}, {"image", "btn.png"}}),
        // A button without "image", a label without a usable font, an
        // unknown button class and a node that is no dictionary: skipped.
        Value::dictionary({{"Name", "x2"}, {"Type", "Button"}}),
        label("x3", {{"font", "missing.fnt"}}),
        button("x4", 0, 0, {{"class", "NoSuchButton"}}),
        Value("not a node"),
        Value::dictionary({{"Name", "sp"}, {"Type", "Sprite"}, {"imageIPhone", "alt.png"}, {"zOrder", 3}}),
    };
    writeLayers(Value::array({layer("L", Value(children))}));
    Ref<ClickLayer> l = makeLayer();

    ASSERT_EQ(l->nodes().size(), 5u);
    EXPECT_EQ(l->nodeButtons().size(), 2u);
    EXPECT_EQ(l->nodeLabels().size(), 2u);
    EXPECT_EQ(l->nodeSprites().size(), 1u);
    ASSERT_TRUE(l->btnA);
    EXPECT_EQ(l->btnA, l->getNodeWithName("btnA"));
    EXPECT_EQ(l->btnList, nullptr) << "a label does not bind to a button member";
    EXPECT_EQ(l->lbTitle, l->getNodeWithName("lbTitle"));
    EXPECT_EQ(dynamic_cast<CCNode*>(l->spAny), l->getNodeWithName("spAny"));
    EXPECT_EQ(l->getNodeWithName("x1"), nullptr);
    EXPECT_FALSE(l->visible());
    for (const Ref<CCNode>& node : l->nodes()) {
        EXPECT_EQ(node->parent(), l.get());
        EXPECT_FALSE(node->visible()) << "nodes start hidden";
    }
    EXPECT_EQ(l->getNodeWithName("sp")->zOrder(), 3);

    // A renamed node is found by its new name only.
    l->btnA->setName("btnRenamed");
    EXPECT_EQ(l->getNodeWithName("btnRenamed"), l->btnA);
    EXPECT_EQ(l->getNodeWithName("btnA"), nullptr);
    EXPECT_EQ(l->nameOfNode(l->btnA), "btnRenamed");
}

TEST_F(MenuLayerTest, ShowRestoresEveryNodeAndTheFirstMatchingLayerWins) {
    Value scenes = Value::array(
        {SceneFixture::sceneEntry("S1", Value::array({layer("L", Value::array({button("btnA", 10, 20)}))})),
         SceneFixture::sceneEntry("S2", Value::array({layer("L", Value::array({button("btnA", 300, 300)}))}))});
    writePlist("menu.menudata", SceneFixture::menuWithScenes(scenes));
    Ref<ClickLayer> l = makeLayer();
    ASSERT_TRUE(l->btnA);
    EXPECT_EQ(l->btnA->initialPosition().x, 10) << "the first layer of that name in the file";

    for (int round = 0; round < 2; ++round) {
        l->btnA->setPosition(CGPointMake(1, 1));
        l->btnA->setScale(3);
        l->show();
        EXPECT_TRUE(l->visible());
        EXPECT_TRUE(l->btnA->visible());
        EXPECT_EQ(l->btnA->position().x, 10);
        EXPECT_EQ(l->btnA->position().y, 20);
        EXPECT_EQ(l->btnA->scale(), 1);
    }
    l->hide();
    EXPECT_FALSE(l->visible());
    EXPECT_TRUE(l->btnA->visible()) << "nodes keep their own visibility";
}

TEST_F(MenuLayerTest, DescriptionIsReadOnceAndAMissingFileIsRetried) {
    LogCapture log;
    Ref<ClickLayer> empty = makeLayer();
    EXPECT_TRUE(log.contains("initLayerFrom: invalid menudata file L"));
    EXPECT_TRUE(empty->nodes().empty());
    empty->show();
    EXPECT_FALSE(empty->ccDown(CGPointMake(10, 10)));

    writePlist("menu.menudata", SceneFixture::menuWithScenes(Value::array(
                                    {SceneFixture::sceneEntry("S", Value::array({layer("L", Value::array({button("btnA", 50, 50)}))}))})));
    Ref<ClickLayer> second = makeLayer();
    ASSERT_TRUE(second->btnA) << "nothing was cached, so the next layer reads the file";
    // Once read, the file is not read again.
    writeText(bundle.file("menu.menudata"), "damaged");
    EXPECT_TRUE(makeLayer()->btnA);
}

TEST_F(MenuLayerTest, TouchesGoToTheFirstButtonInDescriptionOrderThatTakesThem) {
    // Two overlapping buttons; the second is drawn above the first.
    writeLayers(Value::array({layer("L", Value::array({button("btnA", 100, 100), button("btnList", 110, 100)}))}));
    Ref<ClickLayer> l = makeLayer();
    ASSERT_TRUE(l->btnA && l->btnList);
    l->show();
    l->reorderChild(l->btnList, 5);
    const CGPoint overlap = CGPointMake(105, 100);

    struct Case {
        const char* what;
        bool disableA, hideA, hideLayer;
        bool claimed;
        const char* expect;  // the click journaled, "" for none
    };
    const Case cases[] = {
        {"both take it: the first in the description", false, false, false, true, "A"},
        {"a disabled button passes the touch on", true, false, false, true, "list"},
        {"an invisible button passes the touch on", false, true, false, true, "list"},
        {"a hidden layer claims nothing", false, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        l->show();
        l->btnA->setDisabled(c.disableA);
        if (c.hideA) l->btnA->hide();
        if (c.hideLayer) l->hide();
        l->clicks.clear();
        EXPECT_EQ(l->ccDown(overlap), c.claimed);
        EXPECT_EQ(l->clicks.empty() ? std::string() : l->clicks.front(), c.expect);
        l->btnA->setDisabled(false);
    }
    l->show();
    EXPECT_FALSE(l->ccDown(CGPointMake(400, 300))) << "a touch beside every button is not claimed";
}

TEST_F(MenuLayerTest, ControllerKeysReachTheButtonWithThatKey) {
    writeLayers(Value::array({layer(
        "L", Value::array({button("btnA", 100, 100, {{"controllerButton", 4}}),
                           button("btnList", 200, 100, {{"type", 6}, {"caption", "a,b"}, {"controllerButton", 5}})}))}));
    Ref<ClickLayer> l = makeLayer();
    l->show();
    EXPECT_FALSE(l->onControllerKeyDown(0)) << "key 0 presses nothing";
    EXPECT_TRUE(l->onControllerKeyDown(4));
    EXPECT_EQ(l->clicks, std::vector<std::string>{"A"});
    EXPECT_EQ(l->btnA->lastTouch().x, 0);
    l->clicks.clear();
    EXPECT_TRUE(l->onControllerKeyDown(5)) << "a list button takes its key";
    EXPECT_TRUE(l->clicks.empty());
    EXPECT_EQ(l->btnList->selectedEntry(), 0) << "but changes nothing";
    EXPECT_FALSE(l->onControllerKeyDown(7));
    EXPECT_FALSE(l->onControllerKeyUp(4));
    l->hide();
    EXPECT_FALSE(l->onControllerKeyDown(4)) << "a hidden layer takes no keys";
}

TEST_F(MenuLayerTest, DamagedValuesReadAsNone) {
    // Numbers written as words read 0, digits in a string count; a button
    // type outside 0 to 10 takes the press and calls nothing; a key code
    // the controller never sends is kept but no key the controller sends
    // presses the button; a layer whose "children" is no list has no nodes.
    writeLayers(Value::array(
        {layer("L", Value::array({button("btnA", 0, 0, {{"positionIPhone.x", "abc"}, {"positionIPhone.y", "120"},
                                                        {"type", 11}, {"controllerButton", 17}}),
                                  button("btnList", 300, 100, {{"type", -1}, {"controllerButton", 0}})})),
         layer("Flat", Value("not a list"))}));
    Ref<ClickLayer> l = makeLayer();
    ASSERT_TRUE(l->btnA && l->btnList);
    l->show();
    EXPECT_EQ(l->btnA->position().x, 0);
    EXPECT_EQ(l->btnA->position().y, 120);
    EXPECT_TRUE(l->ccDown(CGPointMake(0, 120)));
    EXPECT_TRUE(l->ccDown(CGPointMake(300, 100)));
    EXPECT_TRUE(l->clicks.empty());
    EXPECT_EQ(l->btnA->gameControllerButton(), 17);
    for (int key = 0; key <= 16; ++key) EXPECT_FALSE(l->onControllerKeyDown(key)) << key;

    Ref<ClickLayer> flat = makeLayer("Flat");
    EXPECT_TRUE(flat->nodes().empty());
    flat->show();
    EXPECT_FALSE(flat->ccDown(CGPointMake(10, 10)));
}

TEST_F(MenuLayerTest, ButtonsWithoutALayerOrHandlerTakeThePressAndCallNothing) {
    writeLayers(Value::array({layer("L", Value::array({button("btnNone", 100, 100), button("", 300, 100)}))}));
    Ref<ClickLayer> l = makeLayer();
    l->show();
    EXPECT_TRUE(l->ccDown(CGPointMake(100, 100))) << "no handler: taken all the same";
    EXPECT_TRUE(l->ccDown(CGPointMake(300, 100))) << "no name: taken, reaches no handler";
    EXPECT_TRUE(l->clicks.empty());

    // A button whose layer is gone does nothing.
    Ref<GameEngineImageButton> orphan;
    {
        Ref<ClickLayer> gone = makeLayer();
        orphan = static_cast<GameEngineImageButton*>(gone->nodeButtons().front().get());
        orphan->removeFromParentAndCleanup(true);
    }
    orphan->show();
    EXPECT_EQ(orphan->targetLayer(), nullptr);
    orphan->performAction(0, CGPointMake(1, 1));
    EXPECT_EQ(orphan->lastTouch().x, 0);
}

}  // namespace
