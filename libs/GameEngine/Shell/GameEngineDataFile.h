#pragma once
// Reading and writing the game's data files. A file of a type holds a
// property list that was written as XML, gzip-compressed where the type is
// compressed, then scrambled with the type's key. Reading undoes this in
// order: unscramble, inflate, parse (XML as stored; binary is accepted too).

#include <optional>
#include <string>

#include "FileIO.h"
#include "GameEngineDataKeys.h"
#include "PropertyList.h"
#include "Value.h"

class GameEngineDataFile {
public:
    // Reads a data file whole and unpacks it. On failure returns nothing and,
    // when error is given, a one-line reason.
    static std::optional<Value> read(const std::string& path, DataFileType type, std::string* error = nullptr);
    // Unpacks the bytes of a data file of the type.
    static std::optional<Value> unpack(const Bytes& fileBytes, DataFileType type, std::string* error = nullptr);
    // The same, handing out one array of the root as it is read (see
    // PropertyList::StreamedArray).
    static std::optional<Value> unpack(const Bytes& fileBytes, DataFileType type, std::string* error,
                                       const PropertyList::StreamedArray& streamed);
    // The bytes of a data file of the type holding the value.
    static std::optional<Bytes> pack(const Value& value, DataFileType type, std::string* error = nullptr);
    // Packs the value and writes it atomically.
    static bool write(const std::string& path, const Value& value, DataFileType type, std::string* error = nullptr);
};
