/*
 * Keeps one shader object per key in a process-wide map. shaderWithKey returns the stored one or
 * initialises a new one, which takes over a program the shared shader cache already holds under
 * the key, or else builds one through buildProgram and adds it to the cache. Only shaders whose
 * init succeeds enter the map. reloadShaders rebuilds each stored program in place from the files
 * kept at init, and a reset registered with Singletons empties the map.
 */
#include "GameEngineShader.h"

#include <map>

#include "CCShaderCache.h"
#include "Log.h"
#include "Singletons.h"

namespace {

// The first call builds the map and registers the reset hook once, through the static initialiser
// of registered; later calls return the same map.
std::map<std::string, Ref<GameEngineShader>>& registry() {
    // Never destroyed: programs must not be deleted after GL is gone.
    static auto& shaders = *new std::map<std::string, Ref<GameEngineShader>>;
    static bool registered = [] {
        Singletons::registerReset("GameEngineShader", [] { registry().clear(); });
        return true;
    }();
    (void)registered;
    return shaders;
}

}  // namespace

Ref<CCGLProgram> GameEngineShader::buildProgram(const std::string& vertexShader, const std::string& fragmentShader) {
    Ref<CCGLProgram> program = CCGLProgram::programWithVertexShaderFilename(vertexShader, fragmentShader);
    if (!program) return nullptr;
    // Attribute locations are bound before linking, because a binding only takes effect at the
    // next link; these are the slots the engine's draw code sets.
    program->addAttribute("a_position", kCCVertexAttrib_Position);
    program->addAttribute("a_color", kCCVertexAttrib_Color);
    program->addAttribute("a_texCoord", kCCVertexAttrib_TexCoords);
    if (!program->link()) return nullptr;
    program->updateUniforms();
    return program;
}

GameEngineShader* GameEngineShader::shaderWithKey(const std::string& key, const std::string& vertexShader,
                                                  const std::string& fragmentShader) {
    auto& shaders = registry();
    // A key already in the map wins, and the file names passed with it are ignored.
    if (auto it = shaders.find(key); it != shaders.end()) return it->second;
    Ref<GameEngineShader> shader = makeRef<GameEngineShader>();
    // On failure the new object is dropped and nothing is stored, so a later call with the same
    // key tries to build again.
    if (!shader->initWithKey(key, vertexShader, fragmentShader)) return nullptr;
    shaders[key] = shader;
    return shader;
}

GameEngineShader* GameEngineShader::shaderWithKey(const std::string& key, const std::string& fragmentShader) {
    return shaderWithKey(key, "default.vsh", fragmentShader);
}

void GameEngineShader::reloadShaders() {
    // Goes in key order; a shader that fails logs and keeps its program, and the loop goes on to
    // the next.
    for (auto& [key, shader] : registry()) shader->reload();
}

size_t GameEngineShader::registeredCount() { return registry().size(); }

bool GameEngineShader::initWithKey(const std::string& key, const std::string& vertexShader,
                                   const std::string& fragmentShader) {
    _key = key;
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    // A program the cache already has under this key is taken over without reading files, so the
    // file fields stay empty and reload will not rebuild it.
    if (CCGLProgram* known = cache->programForKey(key)) {
        _shaderProgram = known;
        return true;
    }
    Ref<CCGLProgram> program = buildProgram(vertexShader, fragmentShader);
    if (!program) {
        VMLog("GameEngineShader: unable to build the program '%s' from %s and %s", key.c_str(), vertexShader.c_str(),
              fragmentShader.c_str());
        return false;
    }
    _vertexShader = vertexShader;
    _fragmentShader = fragmentShader;
    cache->addProgram(program, key);
    // Read back from the cache rather than kept from program, so the shader holds the object the
    // cache stores under the key.
    _shaderProgram = cache->programForKey(key);
    return true;
}

void GameEngineShader::reload() {
    if (!_shaderProgram) return;
    if (_vertexShader.empty() || _fragmentShader.empty()) {
        VMLog("GameEngineShader: '%s' has no shader files to rebuild from", _key.c_str());
        return;
    }
    // Built aside first, so a rebuild that fails leaves the working program;
    // one that builds replaces it inside the same object, which the cache and
    // every node holding it keep.
    Ref<CCGLProgram> program = buildProgram(_vertexShader, _fragmentShader);
    if (!program) {
        VMLog("GameEngineShader: unable to rebuild the program '%s'; the old one stays", _key.c_str());
        return;
    }
    // Only this call changes the old program; every earlier return leaves it as it was.
    _shaderProgram->takeProgram(*program);
}
