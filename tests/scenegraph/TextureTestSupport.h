#pragma once
// Helpers of the texture tests: a GL context per case, PNG files written with
// libpng, and reading a texture's texels back through a framebuffer.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "TestSupport.h"
#include "ccTypes.h"

// Each case gets a window with a current GLES 2.0 context; textures left in
// the cache go before the context does.
class TextureGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48));
        ASSERT_TRUE(view) << "no GLES 2.0 context";
    }
    void TearDown() override { CCTextureCache::purgeSharedTextureCache(); }
    Ref<CCGLView> view;
};

// As TextureGLTest, with a fresh bundle folder for the case's files, the
// director drawing into the view with a 2D projection, at scale 1.
class BundleGLTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        ccSharedScaleFactor = 1;
        AppPaths::setBundleDirectory(bundle.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
    }
    TempDir bundle;
};

// The bytes as a zlib stream, or a gzip stream with gzipHeader.
inline std::vector<uint8_t> compressBytes(const std::vector<uint8_t>& raw, bool gzipHeader) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, gzipHeader ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&s, uLong(raw.size())) + 32);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = uInt(raw.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Writes a PNG with libpng; format is PNG_FORMAT_RGBA, _RGB, _GA or _GRAY.
inline bool writeTestPNG(const std::string& path, uint32_t w, uint32_t h, uint32_t format,
                         const std::vector<uint8_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// A w x h RGBA PNG of one colour.
inline bool writeSolidPNG(const std::string& path, uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a) {
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    return writeTestPNG(path, w, h, PNG_FORMAT_RGBA, px);
}

// The texture's texels as RGBA bytes, row 0 first (the first uploaded row);
// empty when the texture cannot be attached to a framebuffer.
inline std::vector<uint8_t> readTexels(GLuint texture, int w, int h) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> out;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        out.resize(size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    return out;
}
