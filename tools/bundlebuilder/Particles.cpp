// Particle property lists: copied into the bundle, with the image that the
// source asks for under "builderImage" drawn beside the list or embedded in it.

#include <algorithm>
#include <filesystem>

#include "BundleBuilder.h"
#include "PropertyList.h"

namespace fs = std::filesystem;

namespace {

// The key of a source list that tells the builder which image to draw; it is
// not copied into the bundle.
constexpr const char* kBuilderImageKey = "builderImage";

// Only the "softDot" shape is known, and its size must lie from 1 to 1024, so a size of 0 or 2048
// stops the build before anything is drawn.
Bytes drawImage(const Value& imageSource) {
    if (!imageSource.isDictionary()) throw BuildError(std::string(kBuilderImageKey) + " must be a dictionary");
    const std::string shape = imageSource["shape"].stringValue();
    const int64_t size = imageSource["size"].intValue();
    if (shape != "softDot") throw BuildError("unknown image shape \"" + shape + "\" (known: softDot)");
    if (size < 1 || size > 1024) throw BuildError("image size " + std::to_string(size) + " is not within 1 to 1024");
    return drawSoftDotPNG(int(size));
}

// Returns the bundle paths it wrote: the drawn image first when it goes beside the list, then the
// list itself, which keeps the source's file name.
std::vector<std::string> writeParticleFile(const fs::path& source, const std::string& outDir) {
    std::string error;
    std::optional<Value> read = PropertyList::readFile(source.string(), &error);
    if (!read) throw BuildError(error);
    Value list = std::move(*read);
    if (!list.isDictionary()) throw BuildError("the root is not a dictionary");

    std::vector<std::string> written;
    if (const Value* imageSource = list.find(kBuilderImageKey)) {
        const Value& textureName = list["textureFileName"];
        // The texture name is checked even when the image ends up embedded. When the image is
        // written beside the list, the name becomes a path under outDir.
        if (!textureName.isString() || !isPlainFileName(textureName.asString()))
            throw BuildError("textureFileName must be a plain file name");
        const Bytes png = drawImage(*imageSource);
        // An embedded image is gzipped and stored as base64 text under "textureImageData" inside
        // the list, so no separate image file is written.
        if ((*imageSource)["embed"].boolValue()) {
            const Bytes packed = gzipBytes(png);
            list.set("textureImageData", PropertyList::base64Encode(packed.data(), packed.size()));
        } else {
            const std::string imagePath = outDir + "/" + textureName.asString();
            writeOutput(imagePath, png);
            written.push_back(imagePath);
        }
        // The builder key is erased only after the image is drawn from it, so the written list
        // never carries it.
        list.erase(kBuilderImageKey);
    }
    const std::string listPath = outDir + "/" + source.filename().string();
    writeOutput(listPath, PropertyList::toXML(list));
    written.push_back(listPath);
    return written;
}

}  // namespace

std::vector<std::string> buildParticles(const std::string& sourceDir, const std::string& outDir) {
    std::vector<fs::path> sources;
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) return {};
    // Errors met while listing are stored in ec and reported once after the loop, instead of
    // stopping partway.
    for (const auto& entry : fs::directory_iterator(sourceDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".plist") sources.push_back(entry.path());
    if (ec) throw BuildError("cannot list " + sourceDir + ": " + ec.message());
    // Sorting by path fixes both the order in which the lists are processed and the order of the
    // returned paths.
    std::sort(sources.begin(), sources.end());

    std::vector<std::string> written;
    for (const fs::path& source : sources) {
        try {
            for (std::string& path : writeParticleFile(source, outDir)) written.push_back(std::move(path));
        } catch (const BuildError& e) {
            throw BuildError(source.string() + ": " + e.what());
        }
    }
    return written;
}
