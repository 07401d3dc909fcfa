/*
 * Keeps one process-wide table of GL programs by key. sharedShaderCache() creates the instance
 * lazily and registers, once, a reset hook with Singletons that drops it. It then compiles, links
 * and stores each default program. purgeSharedShaderCache() clears the same slot, so the next
 * sharedShaderCache() call rebuilds every default program. Callers look programs up by key or add
 * their own, which replace any program stored under that key.
 */
#include "CCShaderCache.h"

#include "Assert.h"
#include "Singletons.h"
#include "ccShaders.h"

namespace {
// A function-local static, so the slot exists from first use. The accessor, the purge call and the
// reset hook all read and clear this one reference.
Ref<CCShaderCache>& sharedInstance() {
    static Ref<CCShaderCache> instance;
    return instance;
}

// One row of the default table: the key, pointers to the vertex and fragment source pointers, and
// which of the three standard attributes to bind before linking.
struct DefaultProgram {
    const char* key;
    const char* const* vertex;
    const char* const* fragment;
    bool position, color, texCoord;
};
}  // namespace

CCShaderCache* CCShaderCache::sharedShaderCache() {
    Ref<CCShaderCache>& instance = sharedInstance();
    if (!instance) {
        // The static initialiser runs its lambda only once per process, so the reset hook is
        // registered a single time even when the cache is purged and rebuilt.
        static bool registered = [] {
            Singletons::registerReset("CCShaderCache", [] { sharedInstance() = nullptr; });
            return true;
        }();
        (void)registered;
        // The slot is assigned only after the constructor returns, because the constructor asserts
        // that the slot is still empty.
        instance = Ref<CCShaderCache>(new CCShaderCache());
        instance->loadDefaultShaders();
    }
    return instance.get();
}

void CCShaderCache::purgeSharedShaderCache() { sharedInstance() = nullptr; }

CCShaderCache::CCShaderCache() {
    // Building a second cache while the shared slot holds one fails this assertion.
    VM_ASSERT(!sharedInstance(), "Attempted to allocate a second instance of a singleton.");
    _programs.reserve(10);
}

void CCShaderCache::loadDefaultShaders() {
    static const DefaultProgram programs[] = {
        {kCCShader_PositionTextureColor, &ccPositionTextureColor_vert, &ccPositionTextureColor_frag, true, true,
         true},
        {kCCShader_PositionTextureColorAlphaTest, &ccPositionTextureColor_vert,
         &ccPositionTextureColorAlphaTest_frag, true, true, true},
        {kCCShader_PositionColor, &ccPositionColor_vert, &ccPositionColor_frag, true, true, false},
        {kCCShader_PositionTexture, &ccPositionTexture_vert, &ccPositionTexture_frag, true, false, true},
        {kCCShader_PositionTexture_uColor, &ccPositionTexture_uColor_vert, &ccPositionTexture_uColor_frag, true,
         false, true},
        {kCCShader_PositionTextureA8Color, &ccPositionTextureA8Color_vert, &ccPositionTextureA8Color_frag, true,
         true, true},
        {kCCShader_Position_uColor, &ccPosition_uColor_vert, &ccPosition_uColor_frag, true, false, false},
        {kCCShader_PositionLengthTexureColor, &ccPositionColorLengthTexture_vert,
         &ccPositionColorLengthTexture_frag, true, true, true},
    };
    for (const DefaultProgram& d : programs) {
        // The table holds pointers to the source strings, so they are dereferenced here at load
        // time.
        Ref<CCGLProgram> p = CCGLProgram::programWithVertexShaderByteArray(*d.vertex, *d.fragment);
        VM_ASSERT(p, "Default program %s does not compile", d.key);
        // Each attribute is bound to its fixed index before link(), so the binding takes effect
        // when the program links.
        if (d.position) p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        if (d.color) p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        if (d.texCoord) p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
        bool linked = p->link();
        VM_ASSERT(linked, "Default program %s does not link", d.key);
        p->updateUniforms();
        // The Ref in the map keeps the program alive for as long as the cache holds it.
        _programs[d.key] = p;
    }
}

CCGLProgram* CCShaderCache::programForKey(const std::string& key) const {
    auto it = _programs.find(key);
    // find() rather than operator[] keeps the lookup const and adds no empty entry for an unknown
    // key.
    return it == _programs.end() ? nullptr : it->second.get();
}

// Assigning into the Ref slot releases whatever program was stored under the key before.
void CCShaderCache::addProgram(CCGLProgram* program, const std::string& key) { _programs[key] = program; }
