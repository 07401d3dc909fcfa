#include "CCScreenshot.h"

#include "CCGLView.h"
#include "CCImage.h"
#include "FileIO.h"
#include "Log.h"

bool ccSaveViewToPNG(CCGLView* view, const std::string& path) {
    const auto width = uint32_t(view->surfaceSize().width), height = uint32_t(view->surfaceSize().height);
    // The frame is opaque: it is written as RGB.
    Ref<CCImage> image = CCImage::imageWithPixels(width, height, view->readPixels(), false);
    std::optional<Bytes> png = image ? image->pngRepresentation() : std::nullopt;
    // Written beside the target and renamed, so a failed write leaves no torn file.
    std::string error;
    if (!png || !writeFileAtomically(path, *png, &error)) {
        VMLog("scenegraph: cannot write the screenshot %s %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
