#pragma once
// GL programs built from a vertex and a fragment shader file, registered in
// the shared shader cache under a key, and rebuilt on demand. A process-wide
// registry maps keys to shaders.

#include <string>

#include "CCGLProgram.h"
#include "Ref.h"

class GameEngineShader : public Object {
public:
    // The shader registered under the key, or a new one built from the files
    // and registered. Null (logged, nothing registered) when the program does
    // not build.
    static GameEngineShader* shaderWithKey(const std::string& key, const std::string& vertexShader,
                                           const std::string& fragmentShader);
    // The same with the vertex shader "default.vsh".
    static GameEngineShader* shaderWithKey(const std::string& key, const std::string& fragmentShader);
    // Rebuilds every registered shader.
    static void reloadShaders();
    // Number of registered shaders.
    static size_t registeredCount();

    bool initWithKey(const std::string& key, const std::string& vertexShader, const std::string& fragmentShader);
    // Builds the program again from the stored files, in place: the program
    // object stays the same, so every node holding it draws with the rebuilt
    // program. A shader without files (taken over from the cache) or one
    // whose files no longer build keeps its program, with a log line.
    void reload();

    CCGLProgram* shaderProgram() const { return _shaderProgram; }
    const std::string& vertexShader() const { return _vertexShader; }
    const std::string& fragmentShader() const { return _fragmentShader; }
    const std::string& key() const { return _key; }

    // Compiles and links a program from two shader files with the standard
    // attributes bound; null when a file is missing or the program fails.
    static Ref<CCGLProgram> buildProgram(const std::string& vertexShader, const std::string& fragmentShader);

private:
    Ref<CCGLProgram> _shaderProgram;
    std::string _key;
    std::string _vertexShader;
    std::string _fragmentShader;
};
