/*
 * Wraps one GL program object built from a vertex and a fragment shader, each compiled with a
 * common header and a stage header placed before its source. The expected order is: create (init),
 * bind attribute names, link (which deletes the shader objects), updateUniforms, and then use plus
 * the setters at each draw. updateUniforms finds the built-in uniforms and records flags that
 * setUniformsForBuiltins reads to decide what to upload. Every uniform setter goes through a
 * per-location byte cache, so a value equal to the last one sent makes no GL call.
 */
#include "CCGLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "Assert.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "FileIO.h"
#include "ccGLStateCache.h"
#include "ccShaders.h"
#include "mat4.h"
#include "matrix.h"

namespace {
// The type must be one of the two shader stages; anything else fails the assertion.
const char* shaderTypeHeader(GLenum type) {
    VM_ASSERT_FN(type == GL_VERTEX_SHADER || type == GL_FRAGMENT_SHADER,
                 "const GLchar *CCShaderTypeHeader(GLenum)", "Bad shader type enumeration.");
    return type == GL_VERTEX_SHADER ? ccShaderVertexHeader : ccShaderFragmentHeader;
}

using ParamFunc = void (*)(GLuint, GLenum, GLint*);
using LogFunc = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Empty for object 0 or an empty log. The reported length counts the terminating null, so the
// string is cut back to the count actually written.
std::string logForOpenGLObject(GLuint object, ParamFunc infoFunc, LogFunc logFunc) {
    if (object == 0) return {};
    GLint length = 0;
    infoFunc(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return {};
    std::string log(size_t(length), '\0');
    GLsizei written = 0;
    logFunc(object, length, &written, log.data());
    log.resize(size_t(written));
    return log;
}
}  // namespace

// Null when either given source fails to compile. A null source is skipped rather than counted as
// a failure.
Ref<CCGLProgram> CCGLProgram::programWithVertexShaderByteArray(const char* vShaderByteArray,
                                                               const char* fShaderByteArray) {
    Ref<CCGLProgram> program(new CCGLProgram());
    if (!program->initWithVertexShaderByteArray(vShaderByteArray, fShaderByteArray)) return nullptr;
    return program;
}

Ref<CCGLProgram> CCGLProgram::programWithVertexShaderFilename(const std::string& vShaderFilename,
                                                              const std::string& fShaderFilename) {
    Ref<CCGLProgram> program(new CCGLProgram());
    if (!program->initWithVertexShaderFilename(vShaderFilename, fShaderFilename)) return nullptr;
    return program;
}

// Both paths are resolved ignoring resolution variants. Only when neither file is found does this
// fail outright. With one found, the other stage is passed as null and simply left out of the
// program.
bool CCGLProgram::initWithVertexShaderFilename(const std::string& vShaderFilename,
                                               const std::string& fShaderFilename) {
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    const std::string vertexPath = fileUtils->fullPathForFilenameIgnoringResolutions(vShaderFilename);
    const std::string fragmentPath = fileUtils->fullPathForFilenameIgnoringResolutions(fShaderFilename);
    if (vertexPath.empty() && fragmentPath.empty()) return false;
    // A file that is found but cannot be read counts as missing.
    auto readSource = [](const std::string& path) -> std::optional<std::string> {
        if (path.empty()) return std::nullopt;
        std::optional<Bytes> bytes = readFileBytes(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    const std::optional<std::string> vertex = readSource(vertexPath), fragment = readSource(fragmentPath);
    return initWithVertexShaderByteArray(vertex ? vertex->c_str() : nullptr, fragment ? fragment->c_str() : nullptr);
}

// The program object is created before any compile. Both stages are compiled before the result is
// judged, so a bad vertex shader still lets the fragment shader's errors be logged.
bool CCGLProgram::initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray) {
    _program = glCreateProgram();
    bool ok = true;
    if (vShaderByteArray && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
        VMLog("scenegraph: ERROR: Failed to compile vertex shader");
        ok = false;
    }
    if (fShaderByteArray && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
        VMLog("scenegraph: ERROR: Failed to compile fragment shader");
        ok = false;
    }
    if (!ok) {
        // A program that cannot draw is reported to the caller instead of
        // drawing nothing later.
        if (_vertShader) glDeleteShader(_vertShader);
        if (_fragShader) glDeleteShader(_fragShader);
        _vertShader = _fragShader = 0;
        return false;
    }
    // Only stages that compiled are attached; linking happens later in link, after attribute names
    // are bound.
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    return true;
}

// Normally link or reset has already zeroed the shader handles; any that remain are logged here
// and deleted.
CCGLProgram::~CCGLProgram() {
    // A destructor cannot throw: an unlinked program is logged and its
    // shaders are deleted with it.
    if (_vertShader) {
        VMLog("scenegraph: Vertex Shaders should have been already deleted");
        glDeleteShader(_vertShader);
    }
    if (_fragShader) {
        VMLog("scenegraph: Fragment Shaders should have been already deleted");
        glDeleteShader(_fragShader);
    }
    if (_program) ccGLDeleteProgramCached(_program);
}

std::string CCGLProgram::description() const {
    return stringWithFormat("<%s = %p | Program = %i, VertexShader = %i, FragmentShader = %i>",
                            className().c_str(), static_cast<const void*>(this), int(_program), int(_vertShader),
                            int(_fragShader));
}

// The three strings are joined by GL in order, and null lengths mean each one ends at its
// terminator. On failure the handle stays in *shader for the caller to delete. The logged source
// is GL's copy, headers included.
bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (!source) return false;
    const GLchar* sources[] = {ccShaderCommonHeader, shaderTypeHeader(type), source};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        GLint length = 0;
        glGetShaderiv(*shader, GL_SHADER_SOURCE_LENGTH, &length);
        // At least one byte, so the buffer handed to GL is never empty even when GL reports no
        // source.
        std::string text(size_t(length > 0 ? length : 1), '\0');
        glGetShaderSource(*shader, GLsizei(text.size()), nullptr, text.data());
        std::string log = logForOpenGLObject(*shader, glGetShaderiv, glGetShaderInfoLog);
        VMLog("scenegraph: ERROR: Failed to compile shader:\n%s\n%s", text.c_str(), log.c_str());
    }
    return status == GL_TRUE;
}

// Takes effect only at the next link, so it must come before link.
void CCGLProgram::addAttribute(const char* attributeName, GLuint index) {
    glBindAttribLocation(_program, index, attributeName);
}

// The shaders are deleted and zeroed right after linking, whether it succeeded or not, so neither
// the destructor nor reset deletes them a second time.
bool CCGLProgram::link() {
    VM_ASSERT(_program != 0, "Cannot link invalid program");
    glLinkProgram(_program);
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        VMLog("scenegraph: ERROR: Failed to link program %u: %s", _program, programLog().c_str());
        return false;
    }
    return true;
}

void CCGLProgram::updateUniforms() {
    // Ordered by the uniform index constants, so _uniforms[i] holds the location of names[i]; -1
    // means the program lacks that uniform.
    static const char* const names[kCCUniform_MAX] = {
        kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
        kCCUniformSinTime_s, kCCUniformCosTime_s,  kCCUniformRandom01_s,  kCCUniformSampler_s};
    for (int i = 0; i < kCCUniform_MAX; ++i) _uniforms[i] = glGetUniformLocation(_program, names[i]);
    _flags.usesMVP = _uniforms[kCCUniformMVPMatrix] != -1;
    // The separate matrices count only when both are present, since setUniformsForBuiltins sends
    // them as a pair.
    _flags.usesMV = _uniforms[kCCUniformMVMatrix] != -1 && _uniforms[kCCUniformPMatrix] != -1;
    _flags.usesTime = _uniforms[kCCUniformTime] != -1 || _uniforms[kCCUniformSinTime] != -1 ||
                      _uniforms[kCCUniformCosTime] != -1;
    _flags.usesRandom = _uniforms[kCCUniformRandom01] != -1;
    // The program must be current before the sampler is set to texture unit 0, because glUniform
    // acts on the current program.
    use();
    setUniformLocationWithI1(_uniforms[kCCUniformSampler], 0);
}

void CCGLProgram::use() { ccGLUseProgramCached(_program); }

// Returns the object to its unbuilt state. The value cache is also cleared, so the next setter
// always reaches GL.
void CCGLProgram::reset() {
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    if (_program) ccGLDeleteProgramCached(_program);
    _vertShader = _fragShader = _program = 0;
    for (GLint& location : _uniforms) location = -1;
    _flags = {};
    _hashForUniforms.clear();
}

// This object is reset first, so after the swaps the other object holds only zeros and an empty
// cache. The cache moves along with the program it describes.
void CCGLProgram::takeProgram(CCGLProgram& other) {
    if (&other == this) return;
    reset();
    std::swap(_program, other._program);
    std::swap(_vertShader, other._vertShader);
    std::swap(_fragShader, other._fragShader);
    std::swap(_uniforms, other._uniforms);
    std::swap(_flags, other._flags);
    std::swap(_hashForUniforms, other._hashForUniforms);
}

GLint CCGLProgram::uniformLocationForName(const char* name) const {
    VM_ASSERT(name != nullptr, "Invalid uniform name");
    VM_ASSERT(_program != 0, "Invalid operation. Cannot get uniform location when program is not initialized");
    return glGetUniformLocation(_program, name);
}

// True when GL must be updated. A negative location is never sent. The first value at a location
// is always sent. Later values are sent only when they differ in size or bytes. For example,
// setting 0.5 twice sends it once; setting 0.75 next sends again.
bool CCGLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes) {
    if (location < 0) return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        const auto* p = static_cast<const unsigned char*>(data);
        _hashForUniforms.emplace(location, std::vector<unsigned char>(p, p + bytes));
        return true;
    }
    std::vector<unsigned char>& stored = it->second;
    if (stored.size() == bytes && std::memcmp(stored.data(), data, bytes) == 0) return false;
    // A value of another size than the first one stored here takes a buffer
    // of its own size.
    const auto* p = static_cast<const unsigned char*>(data);
    stored.assign(p, p + bytes);
    return true;
}

void CCGLProgram::setUniformLocationWithI1(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void CCGLProgram::setUniformLocationWithF1(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void CCGLProgram::setUniformLocationWithF1F2(GLint location, GLfloat f1, GLfloat f2) {
    GLfloat v[2] = {f1, f2};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform2f(location, f1, f2);
}

void CCGLProgram::setUniformLocationWithF1F2F3(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    GLfloat v[3] = {f1, f2, f3};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform3f(location, f1, f2, f3);
}

void CCGLProgram::setUniformLocationWithF1F2F3F4(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    GLfloat v[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform4f(location, f1, f2, f3, f4);
}

void CCGLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, GLsizei count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * size_t(count)))
        glUniform2fv(location, count, floats);
}

void CCGLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, GLsizei count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * size_t(count)))
        glUniform3fv(location, count, floats);
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, GLsizei count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * size_t(count)))
        glUniform4fv(location, count, floats);
}

void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count) {
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * size_t(count)))
        glUniformMatrix4fv(location, count, GL_FALSE, matrices);
}

// Reads the tops of the projection and model-view stacks on every call, but only uniforms the
// flags mark as present are set. The cache then drops those whose values did not change.
void CCGLProgram::setUniformsForBuiltins() {
    kmMat4 matrixP, matrixMV;
    kmGLCopyTopOfMode(kmGLModeProjection, &matrixP);
    kmGLCopyTopOfMode(kmGLModeModelView, &matrixMV);
    if (_flags.usesMVP) {
        kmMat4 matrixMVP;
        kmMat4Product(&matrixMVP, &matrixP, &matrixMV);
        setUniformLocationWithMatrix4fv(_uniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_uniforms[kCCUniformPMatrix], matrixP.mat, 1);
        setUniformLocationWithMatrix4fv(_uniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    }
    if (_flags.usesTime) {
        CCDirector* director = CCDirector::sharedDirector();
        // Time runs in frames times the frame interval: 120 frames at 1/60 s give 2, sent as 0.2,
        // 2, 4 and 2 wrapped by the shown constant.
        double time = double(director->totalFrames()) * director->animationInterval();
        setUniformLocationWithF1F2F3F4(_uniforms[kCCUniformTime], float(time / 10.0), float(time),
                                       float(time * 2), float(std::fmod(time, 6.2831854820251465)));
    }
    // Four separate random() draws, each scaled by the shown factor, so that each component gets
    // its own value.
    if (_flags.usesRandom) {
        float r0 = float(random() * 4.656613e-10);
        float r1 = float(random() * 4.656613e-10);
        float r2 = float(random() * 4.656613e-10);
        float r3 = float(random() * 4.656613e-10);
        setUniformLocationWithF1F2F3F4(_uniforms[kCCUniformRandom01], r0, r1, r2, r3);
    }
}

// Empty once link has run, because link deletes the shader and zeroes the handle.
std::string CCGLProgram::vertexShaderLog() const {
    return logForOpenGLObject(_vertShader, glGetShaderiv, glGetShaderInfoLog);
}

std::string CCGLProgram::fragmentShaderLog() const {
    return logForOpenGLObject(_fragShader, glGetShaderiv, glGetShaderInfoLog);
}

std::string CCGLProgram::programLog() const {
    return logForOpenGLObject(_program, glGetProgramiv, glGetProgramInfoLog);
}
