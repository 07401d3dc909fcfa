#include "CCScreenshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "CCGLView.h"
#include "Log.h"

bool ccSaveViewToPNG(CCGLView* view, const std::string& path) {
    std::vector<unsigned char> pixels = view->readPixels();
    int width = int(view->surfaceSize().width), height = int(view->surfaceSize().height);
    // Write beside the target and rename, so a failed write leaves no torn file.
    std::string temp = path + ".tmp";
    FILE* file = fopen(temp.c_str(), "wb");
    if (!file) {
        VMLog("scenegraph: cannot write the screenshot %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + size_t(y) * size_t(width) * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (fclose(file) != 0) ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        remove(temp.c_str());
        VMLog("scenegraph: cannot write the screenshot %s", path.c_str());
    }
    return ok;
}
