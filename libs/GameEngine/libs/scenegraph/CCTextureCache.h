#pragma once
// The process-wide store of textures by key. Asking for an image file gives
// the one shared texture for it, loaded on the first request; the key is the
// file's standardised path without device suffix, so every variant of a name
// shares one entry. Files can also be loaded asynchronously: decoding runs on
// a loading queue and the texture is made and handed over on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CCTexture2D.h"
#include "Ref.h"
#include "Selectors.h"

class CCImage;
class DispatchQueue;

class CCTextureCache : public Object {
public:
    static CCTextureCache* sharedTextureCache();
    // Releases the shared cache; the next sharedTextureCache() makes a new one.
    static void purgeSharedTextureCache();

    // Only one cache may exist beside the shared one's lifetime: making a
    // cache while the shared cache exists fails an assertion.
    CCTextureCache();
    ~CCTextureCache() override;

    // The texture for an image file (PNG, JPEG or PVR), loaded on first use;
    // null when the file is missing or cannot be decoded.
    Ref<CCTexture2D> addImage(const std::string& fileimage);
    Ref<CCTexture2D> addPVRImage(const std::string& fileimage);
    // A texture from a decoded image, stored under the key when one is given
    // (an empty key stores nothing).
    Ref<CCTexture2D> addCGImage(const CCImage* image, const std::string& key);

    // Loads in the background and calls back on the main thread (from
    // MainThreadQueue) with the texture, or with null when loading failed.
    // A texture already stored is handed over at once.
    void addImageAsync(const std::string& filename, Object* target, SEL_CallFuncO selector);
    void addImageAsync(const std::string& filename, std::function<void(CCTexture2D*)> block);

    // The stored texture, without loading.
    Ref<CCTexture2D> textureForKey(const std::string& key) const;
    // The first key the texture is stored under, or "" (for debugging output).
    std::string keyForTexture(const CCTexture2D* texture) const;
    void removeAllTextures();
    // Removes every texture that only the cache holds.
    void removeUnusedTextures();
    // Removes every key under which the texture is stored.
    void removeTexture(const CCTexture2D* texture);
    void removeTextureForKey(const std::string& textureKeyName);

    // Logs one line per texture and a total of their memory.
    void dumpCachedTextureInfo() const;
    std::string description() const override;

private:
    Ref<CCTexture2D> storeIfAbsent(const std::string& key, const Ref<CCTexture2D>& texture);
    void loadAsync(const std::string& filename, std::function<void(CCTexture2D*)> done);

    mutable std::mutex _dictMutex;  // every access to _textures holds it
    std::map<std::string, Ref<CCTexture2D>> _textures;
    std::unique_ptr<DispatchQueue> _loadingQueue;
};
