#pragma once
// What the device and its OpenGL ES implementation can do. GL values are
// read once, on the first capability query, which needs a current context.

#include <cstdint>
#include <string>

#include "Ref.h"

// The kind of device the program runs on.
enum {
    kCCDeviceOther = -1,
    kCCDevicePhone = 0,
    kCCDevicePhoneRetina = 1,
    kCCDevicePhoneTall = 2,
    kCCDevicePhoneTallRetina = 3,
    kCCDevicePad = 4,
    kCCDevicePadRetina = 5,
};

class CCConfiguration : public Object {
public:
    static CCConfiguration* sharedConfiguration();

    int maxTextureSize();
    // Replaces the limit read from GL by a smaller one, as a device with a
    // smaller limit has; the next reset of the shared object reads GL again.
    void setMaxTextureSize(int size);
    int maxTextureUnits();
    int maxSamplesAllowed();
    bool supportsNPOT();
    bool supportsPVRTC();
    bool supportsBGRA8888();
    bool supportsDiscardFramebuffer();
    bool supportsShareableVAO();
    // The system version, one byte per component from the most significant.
    uint32_t OSVersion() const { return _OSVersion; }

    // Whether the name is one of the words of the GL extensions string.
    bool checkForGLExtension(const std::string& name);
    int64_t runningDevice() const;
    void getOpenGLvariables();
    void dumpInfo() const {}

    // Packs a dotted version ("10.2.1") as OSVersion does.
    static uint32_t packVersion(const std::string& version);
    // The major version of an OpenGL ES GL_VERSION string ("OpenGL ES 3.2
    // Mesa 22.3.6" is 3); 0 for a null string or one of another form.
    static int glESMajorVersion(const char* version);

private:
    CCConfiguration();

    bool _openGLInitialized = false;
    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    uint32_t _OSVersion = 0;
    std::string _extensions;
};
