/*
 * Gathers device and OpenGL ES capabilities in one shared object. A registered reset drops that
 * object, so the next sharedConfiguration call builds it anew. The constructor reads only the
 * kernel release. Every GL-backed getter first calls getOpenGLvariables, which queries GL once and
 * afterwards returns early on _openGLInitialized. Extension checks match whole words of the cached
 * GL_EXTENSIONS string.
 */
#include "CCConfiguration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Assert.h"
#include "DeviceProfile.h"
#include "Singletons.h"
#include "ccTypes.h"

#ifndef GL_MAX_SAMPLES_APPLE
#define GL_MAX_SAMPLES_APPLE 0x8D57
#endif

namespace {
Ref<CCConfiguration>& sharedInstance() {
    static Ref<CCConfiguration> instance;
    return instance;
}
}  // namespace

// The reset is registered once, by the first creation. The constructor's assert holds because
// instance is still null while new runs, before the assignment.
CCConfiguration* CCConfiguration::sharedConfiguration() {
    Ref<CCConfiguration>& instance = sharedInstance();
    if (!instance) {
        static bool registered = [] {
            Singletons::registerReset("CCConfiguration", [] { sharedInstance() = nullptr; });
            return true;
        }();
        (void)registered;
        instance = Ref<CCConfiguration>(new CCConfiguration());
    }
    return instance.get();
}

// Each dot-separated component is read with atoi into one byte, starting at the top byte. For
// example, "6.1.0-18-amd64" gives 6 << 24 plus 1 << 16 plus atoi("0-18-amd64") = 0 << 8, which is
// 0x06010000. A non-numeric component counts 0. From the fifth component on, the multiplier has
// shifted to 0, so those components add nothing.
uint32_t CCConfiguration::packVersion(const std::string& version) {
    uint32_t packed = 0;
    uint32_t multiplier = 0x1000000;
    size_t start = 0;
    while (start <= version.size()) {
        size_t dot = version.find('.', start);
        std::string component = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        packed += uint32_t(std::atoi(component.c_str())) * multiplier;
        multiplier >>= 8;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return packed;
}

// Digits are read while the value is below 100. After a longer run the pointer rests on a digit
// rather than on '.', so the result is 0, as it is for "OpenGL ES 3" with no dot.
int CCConfiguration::glESMajorVersion(const char* version) {
    // "OpenGL ES <major>.<minor> <vendor-specific>"
    static constexpr char kPrefix[] = "OpenGL ES ";
    if (!version || std::strncmp(version, kPrefix, sizeof kPrefix - 1) != 0) return 0;
    const char* digits = version + sizeof kPrefix - 1;
    int major = 0;
    for (; *digits >= '0' && *digits <= '9' && major < 100; ++digits) major = major * 10 + (*digits - '0');
    return *digits == '.' ? major : 0;
}

CCConfiguration::CCConfiguration() {
    VM_ASSERT(!sharedInstance(), "Attempted to allocate a second instance of a singleton.");
    // The system version is the kernel release ("6.1.0-18-amd64" reads 6.1.0).
    struct utsname name;
    _OSVersion = uname(&name) == 0 ? packVersion(name.release) : 0;
}

// Queries run only once. Values set afterwards, such as by setMaxTextureSize, are therefore not
// overwritten.
void CCConfiguration::getOpenGLvariables() {
    if (_openGLInitialized) return;
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    VM_ASSERT(extensions != nullptr, "OpenGL not initialized!");
    _extensions = reinterpret_cast<const char*>(extensions);
    // The samples limit exists in OpenGL ES 3.0 and with the multisample
    // extension (the same query); asking for it without either would leave a
    // GL error behind.
    _maxSamplesAllowed = 0;
    // By packVersion, 0x04000000 is release 4.0.0. Older kernels never ask for the samples limit
    // and keep 0.
    if (_OSVersion >= 0x04000000 &&
        (glESMajorVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION))) >= 3 ||
         checkForGLExtension("GL_APPLE_framebuffer_multisample")))
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &_maxSamplesAllowed);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _supportsNPOT = true;
    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    // Mesa offers the same BGRA upload under the EXT name.
    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_APPLE_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_EXT_texture_format_BGRA8888");
    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _supportsShareableVAO = checkForGLExtension("GL_APPLE_vertex_array_object");
    _openGLInitialized = true;
}

// The name must equal a whole word, so "GL_EXT_foo" does not match "GL_EXT_foobar". The string is
// fetched here too when it is still empty, so the check also works before getOpenGLvariables runs.
bool CCConfiguration::checkForGLExtension(const std::string& name) {
    if (_extensions.empty()) {
        const GLubyte* extensions = glGetString(GL_EXTENSIONS);
        if (extensions) _extensions = reinterpret_cast<const char*>(extensions);
    }
    size_t start = 0;
    while (start <= _extensions.size()) {
        size_t space = _extensions.find(' ', start);
        size_t end = space == std::string::npos ? _extensions.size() : space;
        if (_extensions.compare(start, end - start, name) == 0) return true;
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return false;
}

int CCConfiguration::maxTextureSize() { getOpenGLvariables(); return _maxTextureSize; }
// Reading GL first keeps a later first getter from replacing this value with the GL limit.
void CCConfiguration::setMaxTextureSize(int size) {
    getOpenGLvariables();
    _maxTextureSize = size;
}
int CCConfiguration::maxTextureUnits() { getOpenGLvariables(); return _maxTextureUnits; }
int CCConfiguration::maxSamplesAllowed() { getOpenGLvariables(); return _maxSamplesAllowed; }
bool CCConfiguration::supportsNPOT() { getOpenGLvariables(); return _supportsNPOT; }
bool CCConfiguration::supportsPVRTC() { getOpenGLvariables(); return _supportsPVRTC; }
bool CCConfiguration::supportsBGRA8888() { getOpenGLvariables(); return _supportsBGRA8888; }
bool CCConfiguration::supportsDiscardFramebuffer() { getOpenGLvariables(); return _supportsDiscardFramebuffer; }
bool CCConfiguration::supportsShareableVAO() { getOpenGLvariables(); return _supportsShareableVAO; }

// Pads are checked first and split only by a scale factor of 2. A phone counts as tall only at
// exactly 640 by 1136 portrait pixels; for example, bounds 568 by 320 at screen scale 2 give w 640
// and h 1136.
int64_t CCConfiguration::runningDevice() const {
    const DeviceProfile& device = DeviceProfile::current();
    bool retina = ccSharedScaleFactor == 2.0f;
    if (device.isPad) return retina ? kCCDevicePadRetina : kCCDevicePad;
    // The screen mode in portrait pixels.
    double w = std::min(device.screenBounds.width, device.screenBounds.height) * device.screenScale;
    double h = std::max(device.screenBounds.width, device.screenBounds.height) * device.screenScale;
    bool tall = w == 640 && h == 1136;
    if (tall) return retina ? kCCDevicePhoneTallRetina : kCCDevicePhoneTall;
    return retina ? kCCDevicePhoneRetina : kCCDevicePhone;
}
