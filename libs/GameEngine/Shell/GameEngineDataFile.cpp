/*
 * Converts between property-list values and the bytes of the game's data files. Reading loads the
 * file and unpacks it; unpacking checks for an empty file, unscrambles with the type's key,
 * inflates if the type is compressed, and parses. Packing runs the same steps in reverse order:
 * XML, then deflate, then scramble. Every failure returns nothing and passes a one-line reason
 * through the optional error pointer.
 */
#include "GameEngineDataFile.h"

#include "DataExtension.h"
#include "PropertyList.h"

namespace {

void setError(std::string* error, std::string text) {
    // A null error pointer means the caller does not want a reason; the text is simply dropped.
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<Value> GameEngineDataFile::read(const std::string& path, DataFileType type, std::string* error) {
    std::string reason;
    // The read is capped at kMaxInflatedBytes; a failed or over-large read returns the reader's
    // reason unchanged.
    auto bytes = readFileBytes(path, &reason, kMaxInflatedBytes);
    if (!bytes) {
        setError(error, reason);
        return std::nullopt;
    }
    auto value = unpack(*bytes, type, &reason);
    // Unpack errors get the path appended, for example "empty file 'a.landscape'".
    if (!value) setError(error, reason + " '" + path + "'");
    return value;
}

std::optional<Value> GameEngineDataFile::unpack(const Bytes& fileBytes, DataFileType type, std::string* error) {
    return unpack(fileBytes, type, error, {});
}

std::optional<Value> GameEngineDataFile::unpack(const Bytes& fileBytes, DataFileType type, std::string* error,
                                                const PropertyList::StreamedArray& streamed) {
    const DataFileTypeInfo& info = dataFileTypeInfo(type);
    // An empty file is rejected before any decoding is attempted.
    if (fileBytes.empty()) {
        setError(error, "empty file");
        return std::nullopt;
    }
    // The same call scrambles in pack, so the transform has to undo itself for files to survive a
    // round trip.
    auto plain = encrypt(fileBytes, info.key);
    if (!plain) {
        setError(error, "cannot unscramble");
        return std::nullopt;
    }
    if (info.compressed) {
        plain = gzipInflate(*plain);
        if (!plain) {
            setError(error, "not a valid " + std::string(info.name) + " file (cannot inflate)");
            return std::nullopt;
        }
    }
    std::string reason;
    // With a streaming element set, the pointer-and-length parser hands out the chosen root array
    // while parsing; otherwise the whole buffer is parsed in one go.
    auto value = streamed.element ? PropertyList::parse(plain->data(), plain->size(), &reason, streamed)
                                  : PropertyList::parse(*plain, &reason);
    if (!value) setError(error, "not a valid " + std::string(info.name) + " file (" + reason + ")");
    return value;
}

std::optional<Bytes> GameEngineDataFile::pack(const Value& value, DataFileType type, std::string* error) {
    const DataFileTypeInfo& info = dataFileTypeInfo(type);
    const std::string xml = PropertyList::toXML(value);
    // Held in an optional so that the compress and scramble steps can reuse the same variable for
    // their optional results.
    std::optional<Bytes> bytes = Bytes(xml.begin(), xml.end());
    if (info.compressed) {
        bytes = gzipDeflate(*bytes);
        if (!bytes) {
            setError(error, "cannot compress");
            return std::nullopt;
        }
    }
    bytes = encrypt(*bytes, info.key);
    if (!bytes) setError(error, "cannot scramble");
    return bytes;
}

bool GameEngineDataFile::write(const std::string& path, const Value& value, DataFileType type, std::string* error) {
    auto bytes = pack(value, type, error);
    // The error pointer is shared: a failure in either packing or writing sets it, and the file is
    // not touched when packing fails.
    return bytes && writeFileAtomically(path, *bytes, error);
}
