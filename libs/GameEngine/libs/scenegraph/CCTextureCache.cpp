/*
 * Keeps one shared texture per standardised path in a map guarded by _dictMutex, so lookups,
 * stores and removals may come from any thread. A synchronous load does the lookup, the path
 * resolution, the decode and the store on the caller's thread. An asynchronous load resolves the
 * path on the caller's thread, decodes on the loading queue, and makes and stores the texture on
 * the main thread. The shared cache lives in a function-local Ref that is created on the first
 * request and cleared by purgeSharedTextureCache, which is also registered once as the Singletons
 * reset hook.
 */
#include "CCTextureCache.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "Assert.h"
#include "CCFileUtils.h"
#include "CCImage.h"
#include "Log.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {

Ref<CCTextureCache>& sharedInstance() {
    // A function-local static, so it is constructed on first use; purging assigns null, which
    // releases the cache once no other Ref holds it.
    static Ref<CCTextureCache> instance;
    return instance;
}

// Takes the path by value so that lowercasing the copy leaves the caller's string alone; the match
// ignores case, so "Hero.PVR.CCZ" counts as PVR.
bool isPVRPath(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto endsWith = [&path](const char* suffix) {
        const std::string s(suffix);
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    return endsWith(".pvr") || endsWith(".pvr.gz") || endsWith(".pvr.ccz");
}

}  // namespace

CCTextureCache* CCTextureCache::sharedTextureCache() {
    Ref<CCTextureCache>& instance = sharedInstance();
    if (!instance) {
        // Registered once per process, even when the cache is purged and made again, because the
        // static initialiser runs only the first time.
        static const bool registered = [] {
            Singletons::registerReset("CCTextureCache", [] { purgeSharedTextureCache(); });
            return true;
        }();
        (void)registered;
        // The shared slot is still null at this point, which is what lets the constructor's
        // single-instance assertion pass.
        instance = makeRef<CCTextureCache>();
    }
    return instance.get();
}

void CCTextureCache::purgeSharedTextureCache() { sharedInstance() = nullptr; }

CCTextureCache::CCTextureCache() {
    VM_ASSERT(!sharedInstance(), "Attempted to allocate a second instance of a singleton.");
    _loadingQueue = std::make_unique<DispatchQueue>("org.scenegraph.texturecacheloading");
}

CCTextureCache::~CCTextureCache() {
    // Finish the decodes under way before the dictionary goes.
    _loadingQueue.reset();
    std::lock_guard<std::mutex> lock(_dictMutex);
    _textures.clear();
}

Ref<CCTexture2D> CCTextureCache::storeIfAbsent(const std::string& key, const Ref<CCTexture2D>& texture) {
    std::lock_guard<std::mutex> lock(_dictMutex);
    // emplace leaves an existing entry untouched, so the next line overwrites it; either way the
    // caller's texture is both stored and returned.
    auto [it, inserted] = _textures.emplace(key, texture);
    if (!inserted) it->second = texture;  // the later store wins
    return texture;
}

Ref<CCTexture2D> CCTextureCache::textureForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(_dictMutex);
    auto it = _textures.find(key);
    // Returns a counted reference, so the texture stays alive after the lock is released even if
    // another thread then removes the key.
    return it == _textures.end() ? nullptr : it->second;
}

std::string CCTextureCache::keyForTexture(const CCTexture2D* texture) const {
    std::lock_guard<std::mutex> lock(_dictMutex);
    // The map iterates in key order, so for a texture stored under several keys the smallest key
    // is returned; the scan is linear in the number of entries.
    for (const auto& [key, stored] : _textures) {
        if (stored.get() == texture) return key;
    }
    return {};
}

Ref<CCTexture2D> CCTextureCache::addPVRImage(const std::string& fileimage) {
    VM_ASSERT(!fileimage.empty(), "TextureCache: fileimage MUST not be nill");
    const std::string key = CCFileUtils::sharedFileUtils()->standarizePath(fileimage);
    // The lookup and the store take the lock separately, so two threads may both load the same
    // file; each gets a working texture and the map keeps the one stored last.
    if (Ref<CCTexture2D> texture = textureForKey(key)) return texture;
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    // The standardised key, not a resolved full path, is handed to the texture's PVR loader.
    if (!texture->initWithPVRFile(key)) return nullptr;
    return storeIfAbsent(key, texture);
}

Ref<CCTexture2D> CCTextureCache::addImage(const std::string& fileimage) {
    VM_ASSERT(!fileimage.empty(), "TextureCache: fileimage MUST not be nil");
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    const std::string key = fileUtils->standarizePath(fileimage);
    if (Ref<CCTexture2D> texture = textureForKey(key)) return texture;

    int32_t resolutionType = 0;
    // Also reports which resolution variant was found, and the texture uses that value when it is
    // built from the image.
    const std::string fullpath = fileUtils->fullPathForFilename(key, &resolutionType);
    if (fullpath.empty()) return nullptr;
    // PVR files go through addPVRImage with the key, which repeats the lookup and stores under the
    // same key.
    if (isPVRPath(fullpath)) return addPVRImage(key);

    std::string error;
    Ref<CCImage> image = CCImage::imageWithContentsOfFile(fullpath, &error);
    if (!image) {
        VMLog("scenegraph: CCTextureCache: cannot load image '%s': %s", fullpath.c_str(), error.c_str());
        return nullptr;
    }
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    if (!texture->initWithCGImage(image.get(), resolutionType)) return nullptr;
    return storeIfAbsent(key, texture);
}

Ref<CCTexture2D> CCTextureCache::addCGImage(const CCImage* image, const std::string& key) {
    VM_ASSERT(image != nullptr, "TextureCache: image MUST not be nill");
    if (!key.empty()) {
        if (Ref<CCTexture2D> texture = textureForKey(key)) return texture;
    }
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    // Resolution type 0 is passed, as no file lookup took place to report one.
    if (!texture->initWithCGImage(image, 0)) return nullptr;
    if (!key.empty()) storeIfAbsent(key, texture);
    return texture;
}

void CCTextureCache::addImageAsync(const std::string& filename, Object* target, SEL_CallFuncO selector) {
    VM_ASSERT(!filename.empty(), "TextureCache: fileimage MUST not be nill");
    VM_ASSERT(target != nullptr, "TextureCache: target can't be nil");
    VM_ASSERT(selector != nullptr, "TextureCache: selector can't be NULL");
    // Holding a Ref keeps the target alive until the callback has run, however long the load
    // takes.
    Ref<Object> retainedTarget(target);
    loadAsync(filename, [retainedTarget, selector](CCTexture2D* texture) {
        (retainedTarget.get()->*selector)(texture);
    });
}

void CCTextureCache::addImageAsync(const std::string& filename, std::function<void(CCTexture2D*)> block) {
    VM_ASSERT(!filename.empty(), "TextureCache: fileimage MUST not be nil");
    loadAsync(filename, std::move(block));
}

// The file is resolved on the calling (main) thread, decoded on the loading
// queue, and turned into a texture on the main thread, where the GL context
// and the GL state cache live. Every request is answered, with null when the
// file is missing or cannot be decoded.
void CCTextureCache::loadAsync(const std::string& filename, std::function<void(CCTexture2D*)> done) {
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    const std::string key = fileUtils->standarizePath(filename);
    // A hit answers synchronously, on the calling thread, before this function returns.
    if (Ref<CCTexture2D> texture = textureForKey(key)) {
        if (done) done(texture.get());
        return;
    }
    int32_t resolutionType = 0;
    const std::string fullpath = fileUtils->fullPathForFilename(key, &resolutionType);
    // Resolving here keeps file lookup off the loading queue; a missing file gives an empty path,
    // which later ends in a null answer with no decoding.
    const bool pvr = !fullpath.empty() && isPVRPath(fullpath);
    // A weak reference lets a purged cache be destroyed while work is still queued; the final step
    // then answers without touching it.
    WeakRef<CCTextureCache> weakCache(this);

    // mutable so that done can be moved on into the main-thread task rather than copied.
    _loadingQueue->async([weakCache, key, fullpath, pvr, resolutionType, done = std::move(done)]() mutable {
        Ref<CCImage> image;
        std::string error;
        // Only decoding runs on the queue; PVR files are left whole for the main thread, since
        // loading them creates the GL texture directly.
        if (!fullpath.empty() && !pvr) image = CCImage::imageWithContentsOfFile(fullpath, &error);
        MainThreadQueue::shared().post([weakCache, key, fullpath, pvr, resolutionType, image, error,
                                        done = std::move(done)] {
            if (!fullpath.empty() && !pvr && !image)
                VMLog("scenegraph: CCTextureCache: cannot load image '%s': %s", fullpath.c_str(), error.c_str());
            Ref<CCTexture2D> texture;
            if (Ref<CCTextureCache> cache = weakCache.lock()) {
                // Looked up again because another request may have stored this key while the
                // decode ran; the earlier texture is then reused and this image is dropped.
                texture = cache->textureForKey(key);
                if (!texture && pvr) {
                    texture = cache->addPVRImage(key);
                } else if (!texture && image) {
                    Ref<CCTexture2D> created = makeRef<CCTexture2D>();
                    if (created->initWithCGImage(image.get(), resolutionType)) texture = cache->storeIfAbsent(key, created);
                }
            }
            // When the cache was purged meanwhile, the callback still runs, and it receives null.
            if (done) done(texture.get());
        });
    });
}

void CCTextureCache::removeAllTextures() {
    std::lock_guard<std::mutex> lock(_dictMutex);
    // Only the cache's references go; textures held by other owners stay alive, but later requests
    // load fresh copies.
    _textures.clear();
}

void CCTextureCache::removeUnusedTextures() {
    std::vector<Ref<CCTexture2D>> removed;  // released after the lock
    std::lock_guard<std::mutex> lock(_dictMutex);
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means the map's Ref is the only holder; a texture stored under two keys has
        // a count of at least 2, so this pass never drops it.
        if (it->second->retainCount() == 1) {
            removed.push_back(std::move(it->second));
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeTexture(const CCTexture2D* texture) {
    if (!texture) return;
    std::lock_guard<std::mutex> lock(_dictMutex);
    // Compares pointers only, so every key holding this texture is erased in one pass; a texture
    // that is not in the map changes nothing.
    std::erase_if(_textures, [texture](const auto& entry) { return entry.second.get() == texture; });
}

void CCTextureCache::removeTextureForKey(const std::string& textureKeyName) {
    if (textureKeyName.empty()) return;
    std::lock_guard<std::mutex> lock(_dictMutex);
    _textures.erase(textureKeyName);
}

void CCTextureCache::dumpCachedTextureInfo() const {
    std::lock_guard<std::mutex> lock(_dictMutex);
    unsigned long count = 0;
    unsigned long totalBytes = 0;
    for (const auto& [key, texture] : _textures) {
        const unsigned long bpp = texture->bitsPerPixelForFormat();
        const unsigned long w = static_cast<unsigned long>(texture->pixelsWide());
        const unsigned long h = static_cast<unsigned long>(texture->pixelsHigh());
        // Uses the top level's size alone: a 512 x 256 texture at 32 bpp is 512*256*32/8 = 524288
        // bytes, logged as 512 KB.
        const unsigned long bytes = w * h * bpp / 8;
        totalBytes += bytes;
        ++count;
        VMLog("scenegraph: \"%s\"\trc=%lu\tid=%lu\t%lu x %lu\t@ %ld bpp =>\t%lu KB", key.c_str(),
              static_cast<unsigned long>(texture->retainCount()), static_cast<unsigned long>(texture->name()), w, h,
              static_cast<long>(bpp), bytes / 1024);
    }
    VMLog("scenegraph: CCTextureCache dumpDebugInfo:\t%ld textures,\tfor %lu KB (%.2f MB)", static_cast<long>(count),
          totalBytes / 1024, double(totalBytes) / (1024.0 * 1024.0));
}

std::string CCTextureCache::description() const {
    std::lock_guard<std::mutex> lock(_dictMutex);
    std::string keys = "(";
    bool first = true;
    for (const auto& [key, texture] : _textures) {
        // Each key starts on its own line, indented four spaces; an empty cache gives "()".
        keys += (first ? "\n    " : ",\n    ") + key;
        first = false;
    }
    keys += first ? ")" : "\n)";
    return stringWithFormat("<%s = %p | num of textures =  %lu | keys: %s>", className().c_str(),
                            static_cast<const void*>(this), static_cast<unsigned long>(_textures.size()),
                            keys.c_str());
}
