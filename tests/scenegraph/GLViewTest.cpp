#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "CCScene.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "TextureTestSupport.h"

namespace {

using GLViewTest = BundleGLTest;

// Red on the left half of a 64 x 48 view from a sprite, blue on the right
// from a batched sprite (drawn through the batch's vertex array).
Ref<CCScene> twoColourScene() {
    Ref<CCScene> scene = CCScene::node();
    Ref<CCSprite> red = CCSprite::spriteWithFile("red.png");
    red->setAnchorPoint(CGPointZero);
    red->setScaleX(2);
    red->setScaleY(3);
    scene->addChild(red);
    Ref<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithFile("blue.png");
    Ref<CCSprite> blue = CCSprite::spriteWithTexture(batch->texture());
    blue->setAnchorPoint(CGPointZero);
    blue->setPosition(CGPointMake(32, 0));
    blue->setScaleX(2);
    blue->setScaleY(3);
    batch->addChild(blue);
    scene->addChild(batch);
    return scene;
}

// The RGB of the view's last frame at (x, y), from the top left.
std::vector<int> rgbAt(CCGLView* view, int x, int y) {
    const std::vector<unsigned char> pixels = view->readPixels();
    const size_t i = (size_t(y) * size_t(view->surfaceSize().width) + size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

// One frame into the director's view: no GL error on the way, the two colours
// where they belong.
void expectFrameDrawn(CCGLView* view) {
    testing::internal::CaptureStdout();
    CCDirector::sharedDirector()->drawScene();
    const GLenum error = glGetError();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(printed.find("OpenGL error"), std::string::npos) << printed;
    EXPECT_EQ(rgbAt(view, 10, 24), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgbAt(view, 50, 24), (std::vector<int>{0, 0, 255}));
}

TEST_F(GLViewTest, ASecondViewDrawsWhatTheFirstDrewWithoutAGLError) {
    ASSERT_TRUE(writeSolidPNG(bundle.file("red.png"), 16, 16, 255, 0, 0, 255));
    ASSERT_TRUE(writeSolidPNG(bundle.file("blue.png"), 16, 16, 0, 0, 255, 255));
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(twoColourScene());
    expectFrameDrawn(view);

    // The same scene, textures, programs and batch in a second view while the
    // first still exists, then alone once the first is gone.
    Ref<CCGLView> second = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48));
    ASSERT_TRUE(second);
    director->setView(second);
    director->set2DProjection();
    expectFrameDrawn(second);
    view = nullptr;
    expectFrameDrawn(second);

    // And back to a new view again.
    view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48));
    ASSERT_TRUE(view);
    director->setView(view);
    director->set2DProjection();
    expectFrameDrawn(view);
    director->end();
}

}  // namespace
