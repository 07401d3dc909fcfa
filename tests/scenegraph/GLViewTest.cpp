#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CCConfiguration.h"
#include "CCES2Renderer.h"
#include "CCImage.h"
#include "CCLayer.h"
#include "CCRenderTexture.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "Log.h"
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

// A white square turned 30 degrees on black in the middle of a 64 x 48 point
// view: its sides cross the pixels diagonally.
Ref<CCScene> turnedSquareScene() {
    Ref<CCScene> scene = CCScene::node();
    Ref<CCLayerColor> square = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255), 24, 24);
    square->setPosition(CGPointMake(20, 12));
    square->setRotation(30);
    scene->addChild(square);
    return scene;
}

struct Coverage {
    int white = 0, black = 0, partial = 0;
};

// Pixels of the last frame that are fully covered (white), not covered
// (black) or in between.
Coverage coverageOf(CCGLView* view) {
    Coverage c;
    const std::vector<unsigned char> pixels = view->readPixels();
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r == 255 && g == 255 && b == 255)
            ++c.white;
        else if (r == 0 && g == 0 && b == 0)
            ++c.black;
        else
            ++c.partial;
    }
    return c;
}

GLint framebufferBinding() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// One frame of the turned square in the director's view, with no GL error on
// the way (the resolve included); the frame's coverage.
Coverage drawTurnedSquare(CCGLView* view) {
    testing::internal::CaptureStdout();
    glClearColor(0, 0, 0, 1);
    CCDirector::sharedDirector()->drawScene();
    const GLenum error = glGetError();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(printed.find("OpenGL error"), std::string::npos) << printed;
    return coverageOf(view);
}

TEST_F(GLViewTest, AMultisampledViewResolvesPartlyCoveredEdgePixelsAndASingleSampledOneDrawsNone) {
    LogCapture log;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_GE(maxSamples, 2) << "the OpenGL ES 3.x context offers multisampling";
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->maxSamplesAllowed(), maxSamples);

    struct Case {
        const char* pixelFormat;
        GLuint depthFormat;
        bool multiSampling;
        unsigned samples;
    };
    const Case cases[] = {
        {kEAGLColorFormatRGB565, 0, true, 4},
        {kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES, true, 8},  // more than the context allows
        {kEAGLColorFormatRGB565, 0, false, 0},
        {kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16, false, 4},  // samples without multisampling
    };
    CCDirector* director = CCDirector::sharedDirector();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pixelFormat) + (c.multiSampling ? " multisampled" : " single-sampled") +
                     (c.depthFormat ? " with depth" : ""));
        Ref<CCGLView> glView =
            CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48), c.pixelFormat, c.depthFormat, false, nullptr,
                                    c.multiSampling, c.samples);
        ASSERT_TRUE(glView);
        auto* renderer = dynamic_cast<CCES2Renderer*>(glView->renderer());
        ASSERT_TRUE(renderer);
        EXPECT_EQ(renderer->multiSampling(), c.multiSampling);
        if (c.multiSampling) {
            EXPECT_EQ(renderer->samplesToUse(), std::min(unsigned(maxSamples), c.samples));
            EXPECT_NE(renderer->msaaFramebuffer(), 0u);
            EXPECT_NE(renderer->msaaColorbuffer(), 0u);
        } else {
            EXPECT_EQ(renderer->msaaFramebuffer(), 0u);
            EXPECT_EQ(renderer->msaaColorbuffer(), 0u);
        }
        director->setView(glView);
        director->set2DProjection();
        if (!director->runningScene())
            director->runWithScene(turnedSquareScene());

        // At scale 1 and again after the surface is made anew at scale 2.
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(scale);
            director->setContentScaleFactor(scale);
            ASSERT_EQ(glView->surfaceSize(), CGSizeMake(64 * scale, 48 * scale));
            if (c.multiSampling) {
                // Multisample storage of the surface's size and the samples used.
                GLint width = 0, height = 0, samples = 0;
                glBindRenderbuffer(GL_RENDERBUFFER, renderer->msaaColorbuffer());
                glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
                glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
                glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
                EXPECT_EQ(width, GLint(64 * scale));
                EXPECT_EQ(height, GLint(48 * scale));
                EXPECT_GE(samples, GLint(renderer->samplesToUse()));
            }
            const Coverage coverage = drawTurnedSquare(glView);
            // The square's inside is white and the corners black in both.
            EXPECT_GT(coverage.white, int(200 * scale * scale));
            EXPECT_GT(coverage.black, int(1000 * scale * scale));
            if (c.multiSampling)
                EXPECT_GT(coverage.partial, int(40 * scale));
            else
                EXPECT_EQ(coverage.partial, 0);
            // The next frame, and whatever draws off screen in between, goes
            // into the framebuffer the view draws into.
            const GLint drawsInto =
                GLint(c.multiSampling ? renderer->msaaFramebuffer() : renderer->defaultFramebuffer());
            EXPECT_EQ(framebufferBinding(), drawsInto);
            Ref<CCRenderTexture> texture = CCRenderTexture::renderTextureWithWidth(8, 8);
            ASSERT_TRUE(texture);
            texture->begin();
            texture->end();
            EXPECT_EQ(framebufferBinding(), drawsInto);
        }
        director->setContentScaleFactor(1);
    }
    director->end();
    // Multisampling was not refused and no framebuffer was found incomplete.
    EXPECT_FALSE(log.contains("multisampling"));
    EXPECT_FALSE(log.contains("framebuffer"));
}

TEST_F(GLViewTest, TheEarlierViewNameMakesAViewWhoseRendererAnswersBothNames) {
    for (bool multiSampling : {false, true}) {
        SCOPED_TRACE(multiSampling);
        Ref<EAGLView> eagl = EAGLView::viewWithFrame(CGRectMake(0, 0, 32, 24), kEAGLColorFormatRGBA8, 0, false,
                                                     nullptr, multiSampling, 4);
        ASSERT_TRUE(eagl);
        CCGLView* asView = eagl.get();
        EXPECT_EQ(asView->surfaceSize(), CGSizeMake(32, 24));
        CCESRenderer* renderer = eagl->renderer();
        auto* es2 = dynamic_cast<CCES2Renderer*>(renderer);
        ASSERT_TRUE(es2);
        EXPECT_EQ(renderer->context(), eagl->context());
        EXPECT_EQ(renderer->backingSize(), CGSizeMake(32, 24));
        EXPECT_NE(renderer->defaultFrameBuffer(), 0u);
        EXPECT_EQ(renderer->colorRenderBuffer(), es2->colorRenderbuffer());
        EXPECT_EQ(renderer->defaultFrameBuffer(), es2->defaultFramebuffer());
        EXPECT_EQ(renderer->msaaFrameBuffer(), es2->msaaFramebuffer());
        EXPECT_EQ(renderer->msaaColorBuffer(), es2->msaaColorbuffer());
        EXPECT_EQ(renderer->msaaFrameBuffer() != 0, renderer->multiSampling());
    }
}

TEST(GLViewVersionTest, TheOpenGLESMajorVersionComesFromTheVersionString) {
    const std::pair<const char*, int> cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3},
        {"OpenGL ES 2.0 Mesa 22.3.6", 2},
        {"OpenGL ES 10.1", 10},
        {"OpenGL ES-CM 1.1", 0},
        {"4.6 (Core Profile) Mesa 22.3.6", 0},
        {"OpenGL ES ", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& [version, major] : cases)
        EXPECT_EQ(CCConfiguration::glESMajorVersion(version), major) << (version ? version : "(null)");
}

}  // namespace
