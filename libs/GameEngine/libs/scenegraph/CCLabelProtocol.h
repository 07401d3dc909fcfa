#pragma once
// The text interface of every label: the bitmap-font, TrueType and atlas
// labels. Text is UTF-8.

#include <string>

class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    // Replaces the text and updates the drawing.
    virtual void setString(const std::string& string) = 0;
    // The text as drawn.
    virtual const std::string& string() const = 0;
};

// Optional part of the label interface: the text from null-terminated UTF-8
// bytes.
class CCLabelCStringProtocol {
public:
    virtual ~CCLabelCStringProtocol() = default;
    virtual void setCString(const char* string) = 0;
};
