/*
 * Builds the message from printf-style arguments and logs it with the source path made relative to
 * the tree. It then throws an AssertionError that carries the same function, path, line and
 * message.
 */
#include "Assert.h"

#include <cstdarg>
#include <cstring>

AssertionError::AssertionError(std::string function, std::string file, int line, std::string message)
    : std::logic_error(message), _function(std::move(function)), _file(std::move(file)),
      _message(std::move(message)), _line(line) {}

// Strips VM_SOURCE_ROOT when the path starts with it, otherwise each leading "../", so
// "../../libs/x.cpp" becomes "libs/x.cpp". The result points into the same string.
const char* vmRelativeSourcePath(const char* file) {
#ifdef VM_SOURCE_ROOT
    const size_t n = std::strlen(VM_SOURCE_ROOT);
    if (std::strncmp(file, VM_SOURCE_ROOT, n) == 0) return file + n;
#endif
    // ccache compiles with paths relative to the build folder ("../libs/...").
    while (std::strncmp(file, "../", 3) == 0) file += 3;
    return file;
}

void vmAssertionFailed(const char* function, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = stringWithFormatV(format, args);
    va_end(args);
    const char* relative = vmRelativeSourcePath(file);
    VMLog("Assertion failure in %s, %s:%d: %s", function, relative, line, message.c_str());
    throw AssertionError(function, relative, line, message);
}
