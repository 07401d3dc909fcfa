#pragma once
// Assertions for programming errors: they log the method, the source file, the
// line and the message, then throw AssertionError, which tests catch.

#include <stdexcept>
#include <string>

#include "Log.h"

class AssertionError : public std::logic_error {
public:
    AssertionError(std::string function, std::string file, int line, std::string message);
    const std::string& function() const { return _function; }
    const std::string& file() const { return _file; }
    int line() const { return _line; }
    const std::string& message() const { return _message; }

private:
    std::string _function, _file, _message;
    int _line;
};

// Logs "Assertion failure in <function>, <file>:<line>: <message>" and throws.
[[noreturn]] void vmAssertionFailed(const char* function, const char* file, int line,
                                    const char* format, ...) VM_PRINTF(4, 5);

// Source path relative to the tree ("libs/GameEngine/...").
const char* vmRelativeSourcePath(const char* file);

// Checks a condition inside a method; the message is printf-style.
#define VM_ASSERT(cond, ...)                                                  \
    do {                                                                      \
        if (!(cond)) vmAssertionFailed(__func__, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

// Checks a condition inside a free function whose C signature is given as the
// function text.
#define VM_ASSERT_FN(cond, functionText, ...)                                 \
    do {                                                                      \
        if (!(cond)) vmAssertionFailed(functionText, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)
