#include "CCES2Renderer.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCConfiguration.h"
#include "ccGLStateCache.h"

namespace {
void reportGLError(const char* method, int line) {
    GLenum error = glGetError();
    if (error) printf("OpenGL error 0x%04X in %s %d\n", error, method, line);
}

const char* kPresentVertex =
    "attribute vec2 a_position;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "    v_texCoord = a_position * 0.5 + 0.5;\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
const char* kPresentFragment =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";

// Keeps the GL driver mapped until the process ends. Mesa's drivers keep a
// few bytes alive after they are unloaded; a leak checker can attribute them
// (and be told to ignore them) only while the driver is still mapped.
void keepGLDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const auto& name : drivers) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The views' GL context. Every view without a share group of its own draws
// through this one context, made current on the view's window: programs,
// textures, buffers and vertex arrays made for one view stay valid in the
// next, and the GL state cache, which describes one context, stays true when
// the director changes views. The context goes with the last view using it.
struct SharedContext {
    SDL_GLContext context = nullptr;
    std::vector<SDL_Window*> windows;
};

SharedContext& sharedContext() {
    static SharedContext shared;
    return shared;
}

// The OpenGL ES 3.0 entry points of the multisampled surface: multisample
// storage, the resolving blit and invalidation. Looked up through the
// context's loader, so a library that offers only ES 2.0 still loads.
struct ES3Functions {
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    PFNGLINVALIDATEFRAMEBUFFERPROC invalidateFramebuffer = nullptr;
};

ES3Functions& es3() {
    static ES3Functions functions;
    return functions;
}

// Needs a current ES 3.x context; false when an entry point is missing.
bool loadES3Functions() {
    ES3Functions& f = es3();
    if (!f.renderbufferStorageMultisample)
        f.renderbufferStorageMultisample = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(
            SDL_GL_GetProcAddress("glRenderbufferStorageMultisample"));
    if (!f.blitFramebuffer)
        f.blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    if (!f.invalidateFramebuffer)
        f.invalidateFramebuffer = reinterpret_cast<PFNGLINVALIDATEFRAMEBUFFERPROC>(
            SDL_GL_GetProcAddress("glInvalidateFramebuffer"));
    return f.renderbufferStorageMultisample && f.blitFramebuffer && f.invalidateFramebuffer;
}

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

Ref<CCES2Renderer> CCES2Renderer::rendererWithWindow(SDL_Window* window, GLuint depthFormat, GLuint pixelFormat,
                                                     SDL_GLContext sharegroup, bool multiSampling,
                                                     unsigned numberOfSamples) {
    Ref<CCES2Renderer> renderer = makeRef<CCES2Renderer>(window);
    if (!renderer->initWithDepthFormat(depthFormat, pixelFormat, sharegroup, multiSampling, numberOfSamples))
        return nullptr;
    return renderer;
}

bool CCES2Renderer::initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, SDL_GLContext sharegroup,
                                        bool multiSampling, unsigned numberOfSamples) {
    SDL_Window* window = _window;
    SharedContext& shared = sharedContext();
    if (!sharegroup && shared.context) {
        if (SDL_GL_MakeCurrent(window, shared.context) != 0) {
            VMLog("scenegraph: cannot make the OpenGL ES 2.0 context current: %s", SDL_GetError());
            return false;
        }
        _context = shared.context;
    } else {
        // A context in a share group of its own (a loading context) shares
        // objects with the current one; the attribute is global, so it is
        // set back at once.
        if (sharegroup) SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        _context = SDL_GL_CreateContext(window);
        if (sharegroup) SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        if (!_context) {
            VMLog("scenegraph: cannot create an OpenGL ES 2.0 context: %s", SDL_GetError());
            return false;
        }
        if (SDL_GL_MakeCurrent(window, _context) != 0) {
            VMLog("scenegraph: cannot make the OpenGL ES 2.0 context current: %s", SDL_GetError());
            SDL_GL_DeleteContext(_context);
            _context = nullptr;
            return false;
        }
        if (!sharegroup) shared.context = _context;
    }
    if (_context == shared.context) shared.windows.push_back(window);
    keepGLDriverLoaded();
    const char* driver = SDL_GetCurrentVideoDriver();
    _showsWindow = !(driver && std::strcmp(driver, "offscreen") == 0);
    _depthFormat = depthFormat;
    _pixelFormat = pixelFormat;
    glGenFramebuffers(1, &_defaultFramebuffer);
    VM_ASSERT(_defaultFramebuffer, "Can't create default frame buffer");
    glGenTextures(1, &_colorRenderbuffer);
    VM_ASSERT(_colorRenderbuffer, "Can't create default render buffer");
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    _multiSampling = false;
    if (multiSampling) {
        // The multisampled surface is drawn into and then resolved into the
        // default framebuffer with OpenGL ES 3.0's multisample storage and
        // blit; an older context, or one that offers no samples, draws
        // single-sampled.
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (CCConfiguration::glESMajorVersion(version) >= 3 && loadES3Functions())
            _samplesToUse = std::min(
                unsigned(std::max(0, CCConfiguration::sharedConfiguration()->maxSamplesAllowed())), numberOfSamples);
        if (_samplesToUse == 0) {
            VMLog("scenegraph: multisampling is not supported here; drawing without it");
        } else {
            _multiSampling = true;
            glGenFramebuffers(1, &_msaaFramebuffer);
            VM_ASSERT(_msaaFramebuffer, "Can't create default MSAA frame buffer");
            glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        }
    }
    return buildPresentProgram();
}

bool CCES2Renderer::buildPresentProgram() {
    GLuint vs = compile(GL_VERTEX_SHADER, kPresentVertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kPresentFragment);
    if (!vs || !fs) return false;
    _presentProgram = glCreateProgram();
    glAttachShader(_presentProgram, vs);
    glAttachShader(_presentProgram, fs);
    glBindAttribLocation(_presentProgram, 0, "a_position");
    glLinkProgram(_presentProgram);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_presentProgram, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

CCES2Renderer::~CCES2Renderer() {
    if (!_context) return;
    SDL_GL_MakeCurrent(_window, _context);
    if (_defaultFramebuffer) glDeleteFramebuffers(1, &_defaultFramebuffer);
    if (_msaaFramebuffer) glDeleteFramebuffers(1, &_msaaFramebuffer);
    if (_colorRenderbuffer) glDeleteTextures(1, &_colorRenderbuffer);
    if (_depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
    if (_msaaColorbuffer) glDeleteRenderbuffers(1, &_msaaColorbuffer);
    if (_presentProgram) ccGLDeleteProgramCached(_presentProgram);
    _defaultFramebuffer = _msaaFramebuffer = _colorRenderbuffer = _depthBuffer = _msaaColorbuffer = 0;
    SharedContext& shared = sharedContext();
    if (_context == shared.context) {
        shared.windows.erase(std::find(shared.windows.begin(), shared.windows.end(), _window));
        if (!shared.windows.empty()) {
            // The other views keep the context; it moves to a window that
            // stays (the next frame makes its own view's window current).
            SDL_GL_MakeCurrent(shared.windows.back(), _context);
            return;
        }
        shared.context = nullptr;
    }
    SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_context);
}

std::string CCES2Renderer::description() const {
    return stringWithFormat("<%s = %p | size = %ix%i>", className().c_str(), static_cast<const void*>(this),
                            _backingWidth, _backingHeight);
}

void CCES2Renderer::makeCurrent() {
    // Views share one context: the window and the framebuffer are this view's.
    SDL_GL_MakeCurrent(_window, _context);
    glBindFramebuffer(GL_FRAMEBUFFER, _multiSampling ? _msaaFramebuffer : _defaultFramebuffer);
}

bool CCES2Renderer::resizeFromLayer(const CGSize& pixels) {
    _backingWidth = GLint(pixels.width);
    _backingHeight = GLint(pixels.height);
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    ccGLBindTextureUnit0(_colorRenderbuffer);
    if (_multiSampling)
        // The resolve's target: a blit from multisampled buffers needs the
        // same format on both sides, so the texture takes the sized format of
        // the multisample colour buffer.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(_pixelFormat), _backingWidth, _backingHeight, 0,
                     _pixelFormat == GL_RGB565 ? GL_RGB : GL_RGBA,
                     _pixelFormat == GL_RGB565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, nullptr);
    else if (_pixelFormat == GL_RGB565)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, _backingWidth, _backingHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                     nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _backingWidth, _backingHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorRenderbuffer, 0);
    if (_multiSampling) {
        // A new multisample colour buffer at the new size; drawing goes into
        // the multisample framebuffer from here on.
        if (_msaaColorbuffer) glDeleteRenderbuffers(1, &_msaaColorbuffer);
        _msaaColorbuffer = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        glGenRenderbuffers(1, &_msaaColorbuffer);
        VM_ASSERT(_msaaColorbuffer, "Can't create MSAA color buffer");
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaColorbuffer);
        es3().renderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(_samplesToUse), _pixelFormat, _backingWidth,
                                             _backingHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColorbuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    }
    reportGLError("-[CCES2Renderer resizeFromLayer:]", 140);

    if (_depthFormat) {
        if (!_depthBuffer) {
            glGenRenderbuffers(1, &_depthBuffer);
            VM_ASSERT(_depthBuffer, "Can't create depth buffer");
        }
        glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
        if (_multiSampling)
            es3().renderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(_samplesToUse), _depthFormat,
                                                 _backingWidth, _backingHeight);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, _depthFormat, _backingWidth, _backingHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
        if (_depthFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
    }
    reportGLError("-[CCES2Renderer resizeFromLayer:]", 166);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

SDL_Rect CCES2Renderer::presentRect() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (_backingWidth <= 0 || _backingHeight <= 0 || w <= 0 || h <= 0) return SDL_Rect{0, 0, w, h};
    // Fit the surface inside the drawable keeping its aspect, centred.
    double scale = std::min(double(w) / _backingWidth, double(h) / _backingHeight);
    int pw = int(_backingWidth * scale + 0.5), ph = int(_backingHeight * scale + 0.5);
    return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void CCES2Renderer::discardDepth() {
    static auto discard = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(
        SDL_GL_GetProcAddress("glDiscardFramebufferEXT"));
    if (!discard) return;
    const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
    discard(GL_FRAMEBUFFER, 1, attachments);
}

void CCES2Renderer::resolveMultisampleFramebuffer() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _defaultFramebuffer);
    es3().blitFramebuffer(0, 0, _backingWidth, _backingHeight, 0, 0, _backingWidth, _backingHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void CCES2Renderer::discardMultisampleFramebuffer() {
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    es3().invalidateFramebuffer(GL_READ_FRAMEBUFFER, _depthFormat ? 2 : 1, attachments);
}

void CCES2Renderer::bindMultisampleFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer); }

void CCES2Renderer::presentRenderbuffer() {
    if (_showsWindow) drawToWindow();
    SDL_GL_SwapWindow(_window);
}

void CCES2Renderer::drawToWindow() {
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    SDL_Rect r = presentRect();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glViewport(r.x, r.y, r.w, r.h);
    // The window pass goes through the state cache so the engine's next draw
    // finds the cache true.
    ccGLUseProgramCached(_presentProgram);
    ccGLBlendFuncCached(GL_ONE, GL_ZERO);
    ccGLBindTextureUnit0(_colorRenderbuffer);
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    if (depth) glDisable(GL_DEPTH_TEST);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (depth) glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    glViewport(0, 0, _backingWidth, _backingHeight);
}
