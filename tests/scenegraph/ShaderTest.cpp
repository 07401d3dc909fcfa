/*
 * Tests GL program building, the uniform value cache, the shared shader cache, the GL state cache
 * and configuration queries against a real GLES 2.0 context. Each case first creates a 64 x 48
 * view, and the case stops when no context can be made. Programs are built from source strings or
 * from files written into the test bundle, and linked after the position attribute is bound.
 * Results are checked by reading GL state back with glGet calls, and several tests end with
 * glGetError so that a wrapper issuing an invalid GL call is caught.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Assert.h"
#include "CCConfiguration.h"
#include "CCGLProgram.h"
#include "CCGLView.h"
#include "CCShaderCache.h"
#include "Log.h"
#include "ccGLStateCache.h"
#include "TextureTestSupport.h"

namespace {
// Each case gets a window with a current GLES 2.0 context (offscreen in CI).
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48));
        ASSERT_TRUE(view) << "no GLES 2.0 context";
    }
    Ref<CCGLView> view;
};

using ShaderTest = GLTest;

// a_position is not declared in this source; it compiles through the declarations the program puts
// ahead of a shader's source, as the file test also checks.
const char* kVertex = "uniform mat4 u_values;\nvoid main() { gl_Position = u_values * a_position; }\n";
const char* kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

TEST_F(ShaderTest, UniformCacheSendsOnlyChangesAndTakesValuesOfAnotherSize) {
    Ref<CCGLProgram> p = CCGLProgram::programWithVertexShaderByteArray(kVertex, kFragment);
    ASSERT_TRUE(p);
    p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    ASSERT_TRUE(p->link());
    p->updateUniforms();
    GLint loc = p->uniformLocationForName("u_values");
    float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    // The cache answers true when the bytes differ from the ones it holds, and the caller then
    // sends them; a, b, a is three changes, while a repeated a is not.
    EXPECT_TRUE(p->updateUniformLocation(loc, a, sizeof(a)));
    EXPECT_FALSE(p->updateUniformLocation(loc, a, sizeof(a)));
    EXPECT_TRUE(p->updateUniformLocation(loc, b, sizeof(b)));
    EXPECT_TRUE(p->updateUniformLocation(loc, a, sizeof(a)));
    // A larger value at the same location is stored whole, then compared whole.
    float big[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // big is 64 bytes against the 16 stored for a, so it differs; once stored, the same 64 bytes
    // match, and changing only the last float is seen.
    EXPECT_TRUE(p->updateUniformLocation(loc, big, sizeof(big)));
    EXPECT_FALSE(p->updateUniformLocation(loc, big, sizeof(big)));
    big[15] = 0;
    EXPECT_TRUE(p->updateUniformLocation(loc, big, sizeof(big)));
    EXPECT_FALSE(p->updateUniformLocation(-1, a, sizeof(a))) << "a negative location is ignored";
    // The shaders are gone after link; the program log still answers.
    EXPECT_EQ(p->vertexShaderLog(), "");
    EXPECT_EQ(p->fragmentShaderLog(), "");
}

TEST_F(ShaderTest, ProgramsThatDoNotCompileOrLinkAreReported) {
    LogCapture log;
    // A vertex stage that fails to compile gives no program at all, and the failure goes to the
    // log that LogCapture collects.
    EXPECT_FALSE(CCGLProgram::programWithVertexShaderByteArray("void main() { nonsense; }\n", kFragment));
    EXPECT_TRUE(log.contains("Failed to compile"));
    // The fragment reads a varying the vertex shader never writes: link fails.
    Ref<CCGLProgram> p = CCGLProgram::programWithVertexShaderByteArray(
        "void main() { gl_Position = a_position; }\n",
        "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n");
    // Both stages compile on their own, so the program is created; the error appears only at link.
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->link());
    EXPECT_TRUE(log.contains("Failed to link program"));
}

using ShaderFileTest = BundleGLTest;

// Asks GL directly how many shaders are attached; count stays -1 if the query writes nothing.
GLint attachedShaders(const CCGLProgram* p) {
    GLint count = -1;
    glGetProgramiv(p->program(), GL_ATTACHED_SHADERS, &count);
    return count;
}

TEST_F(ShaderFileTest, ProgramsBuildFromFilesAndSkipAMissingStage) {
    writeText(bundle.file("plain.vsh"), "void main() { gl_Position = CC_MVPMatrix * a_position; }\n");
    writeText(bundle.file("red.fsh"), "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    Ref<CCGLProgram> p = CCGLProgram::programWithVertexShaderFilename("plain.vsh", "red.fsh");
    ASSERT_TRUE(p);
    EXPECT_EQ(attachedShaders(p), 2);
    p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    ASSERT_TRUE(p->link());
    p->updateUniforms();
    EXPECT_NE(p->uniform(kCCUniformMVPMatrix), -1) << "the file's source sits behind the shader headers";

    // A missing fragment file leaves a program with only the vertex shader attached; its link
    // result is not checked, only that no GL error follows.
    Ref<CCGLProgram> vertexOnly = CCGLProgram::programWithVertexShaderFilename("plain.vsh", "absent.fsh");
    ASSERT_TRUE(vertexOnly);
    EXPECT_EQ(attachedShaders(vertexOnly), 1);
    vertexOnly->link();
    // With neither file present no program is created.
    EXPECT_FALSE(CCGLProgram::programWithVertexShaderFilename("absent.vsh", "absent.fsh"));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderTest, CacheHoldsTheDefaultProgramsAndRebuildsThemAfterAPurge) {
    const char* keys[] = {kCCShader_PositionTextureColor, kCCShader_PositionTextureColorAlphaTest,
                          kCCShader_PositionColor,        kCCShader_PositionTexture,
                          kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
                          kCCShader_Position_uColor,      kCCShader_PositionLengthTexureColor};
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    for (const char* key : keys) {
        ASSERT_NE(cache->programForKey(key), nullptr) << key;
        // Each default program has been linked with its uniforms looked up, so the MVP matrix
        // location is found.
        EXPECT_NE(cache->programForKey(key)->uniform(kCCUniformMVPMatrix), -1) << key;
    }
    EXPECT_EQ(cache->programForKey("NoSuchProgram"), nullptr);
    Ref<CCGLProgram> old = cache->programForKey(kCCShader_PositionColor);
    CCShaderCache::purgeSharedShaderCache();
    // old is still held by the test across the purge, so the rebuilt program is a different object
    // at the same key.
    EXPECT_NE(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor), old.get());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

using StateCacheTest = GLTest;

TEST_F(StateCacheTest, BlendPairsAndTextureUnits) {
    ccGLBlendFuncCached(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Sending the ONE, ZERO pair turns blending off instead of setting that pair; the src-alpha
    // pair turns it back on and sets the source factor.
    ccGLBlendFuncCached(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    ccGLBlendFuncCached(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    // 16 is out of the range of texture units the cache accepts.
    EXPECT_THROW(ccGLBindTexture2DN(16, 1), AssertionError);

    // The cache believes texture t is bound; deleting it forgets that, so a
    // new texture with the recycled name is bound for real.
    GLuint t = 0;
    glGenTextures(1, &t);
    ccGLBindTextureUnit0(t);
    // GL may hand the deleted name out again; if the cache still thought it bound, binding the new
    // texture would be skipped and the read-back would not match.
    ccGLDeleteTextureCached(t);
    GLuint again = 0;
    glGenTextures(1, &again);
    ccGLBindTextureUnit0(again);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), again);
}

using ConfigurationTest = GLTest;

TEST_F(ConfigurationTest, ReadsLimitsWithoutLeavingAGLErrorAndMatchesWholeExtensionNames) {
    // Clears any error left by earlier setup, so the check below sees only errors from the
    // configuration's queries.
    while (glGetError() != GL_NO_ERROR) {}
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    EXPECT_GT(config->maxTextureSize(), 0);
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "no query of an unsupported limit";
    EXPECT_TRUE(config->checkForGLExtension("GL_OES_standard_derivatives"));
    // A prefix of a listed extension name must not count as a match.
    EXPECT_FALSE(config->checkForGLExtension("GL_OES_standard"));
    // Each component goes into one byte, major first: 7.0 gives 0x07 in the top byte, and 10.2.1
    // gives 0x0A, 0x02, 0x01, then 0.
    EXPECT_EQ(CCConfiguration::packVersion("7.0"), 0x07000000u);
    EXPECT_EQ(CCConfiguration::packVersion("10.2.1"), 0x0A020100u);
}
}  // namespace
