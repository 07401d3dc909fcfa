#pragma once
// Writes the view's last drawn frame as a PNG image.

#include <string>

class CCGLView;

// False (with a log line) when the file cannot be written.
bool ccSaveViewToPNG(CCGLView* view, const std::string& path);
