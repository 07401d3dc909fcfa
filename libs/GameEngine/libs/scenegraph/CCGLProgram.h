#pragma once
// One OpenGL ES 2.0 program: compiles a vertex and a fragment source behind
// the engine's shader headers, binds attributes to the fixed indices, links,
// finds the built-in uniforms and uploads them before each draw. A cache of
// the last value sent to each uniform location keeps unchanged values from
// reaching GL twice.

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Ref.h"

// Fixed vertex attribute indices and their names in shader sources.
enum {
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
    kCCVertexAttrib_MAX = 3,
};
inline constexpr const char* kCCAttributeNamePosition = "a_position";
inline constexpr const char* kCCAttributeNameColor = "a_color";
inline constexpr const char* kCCAttributeNameTexCoord = "a_texCoord";

// Built-in uniforms, in the order of their locations.
enum {
    kCCUniformPMatrix = 0,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,
    kCCUniform_MAX,
};
inline constexpr const char* kCCUniformPMatrix_s = "CC_PMatrix";
inline constexpr const char* kCCUniformMVMatrix_s = "CC_MVMatrix";
inline constexpr const char* kCCUniformMVPMatrix_s = "CC_MVPMatrix";
inline constexpr const char* kCCUniformTime_s = "CC_Time";
inline constexpr const char* kCCUniformSinTime_s = "CC_SinTime";
inline constexpr const char* kCCUniformCosTime_s = "CC_CosTime";
inline constexpr const char* kCCUniformRandom01_s = "CC_Random01";
inline constexpr const char* kCCUniformSampler_s = "CC_Texture0";
inline constexpr const char* kCCUniformAlphaTestValue = "CC_AlphaValue";

// Keys of the default programs in the shader cache.
inline constexpr const char* kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kCCShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
inline constexpr const char* kCCShader_PositionColor = "ShaderPositionColor";
inline constexpr const char* kCCShader_PositionTexture = "ShaderPositionTexture";
inline constexpr const char* kCCShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
inline constexpr const char* kCCShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
inline constexpr const char* kCCShader_Position_uColor = "ShaderPosition_uColor";
inline constexpr const char* kCCShader_PositionLengthTexureColor = "ShaderPositionLengthTextureColor";

class CCGLProgram : public Object {
public:
    // Null when a given source does not compile; a null source leaves that
    // stage without a shader.
    static Ref<CCGLProgram> programWithVertexShaderByteArray(const char* vShaderByteArray,
                                                             const char* fShaderByteArray);
    // The same from two UTF-8 shader files, looked up without device
    // variants. Null when neither file is found; a missing file leaves its
    // stage without a shader.
    static Ref<CCGLProgram> programWithVertexShaderFilename(const std::string& vShaderFilename,
                                                            const std::string& fShaderFilename);
    ~CCGLProgram() override;

    std::string description() const override;

    // Binds an attribute name to an index; before link().
    void addAttribute(const char* attributeName, GLuint index);
    // Links and deletes the shader objects. A program that does not link is
    // logged with its info log and answers false.
    bool link();
    // Finds the built-in uniforms and sets the sampler to unit 0; after link().
    void updateUniforms();
    // Makes the program current through the GL state cache.
    void use();
    // Deletes the GL program and any shaders left, and forgets the uniform
    // locations and the values sent, so the object can be built again.
    void reset();
    // Resets this object and takes over the GL program built in `other`,
    // which is left empty: whoever holds this object draws with that program
    // from then on.
    void takeProgram(CCGLProgram& other);

    GLint uniformLocationForName(const char* name) const;
    // Stores the value for the location; true when it must be sent to GL.
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);

    void setUniformLocationWithI1(GLint location, GLint i1);
    void setUniformLocationWithF1(GLint location, GLfloat f1);
    void setUniformLocationWithF1F2(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWithF1F2F3(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWithF1F2F3F4(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count);

    // Uploads the built-in uniforms the program uses; every draw calls it
    // after use().
    void setUniformsForBuiltins();
    void setUniformForModelViewProjectionMatrix() { setUniformsForBuiltins(); }

    // Info logs; empty when there is none (the shaders are gone after link).
    std::string vertexShaderLog() const;
    std::string fragmentShaderLog() const;
    std::string programLog() const;

    GLuint program() const { return _program; }
    GLint uniform(int builtin) const { return _uniforms[builtin]; }

protected:
    CCGLProgram() = default;
    bool initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray);
    bool initWithVertexShaderFilename(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool compileShader(GLuint* shader, GLenum type, const char* source);

private:
    std::unordered_map<GLint, std::vector<unsigned char>> _hashForUniforms;
    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _uniforms[kCCUniform_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1};
    struct {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesRandom = false;
    } _flags;
};
