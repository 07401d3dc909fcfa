#pragma once
// The scramble keys of the game's data files, one per file type, and whether
// the type is gzip-compressed. The same key produces and reads a type.

#include <array>
#include <optional>
#include <string_view>

enum class DataFileType { Landscape, Character, Model };

struct DataFileTypeInfo {
    DataFileType type;
    std::string_view name;  // the resource extension, e.g. "landscape"
    std::string_view key;   // ASCII scramble key
    bool compressed;        // gzip inside the scrambling
};

// Levels, character animations and physics models.
inline constexpr std::array<DataFileTypeInfo, 3> kDataFileTypes{{
    {DataFileType::Landscape, "landscape", "Vm7#kQ2!pLx9R", true},
    {DataFileType::Character, "character", "c4Rz&8uWn1", true},
    {DataFileType::Model, "model", "Mq3$Tb9eZ6!hYr0K", false},
}};

inline constexpr const DataFileTypeInfo& dataFileTypeInfo(DataFileType type) {
    for (const auto& info : kDataFileTypes)
        if (info.type == type) return info;
    return kDataFileTypes[0];
}

// The type whose resource extension is the name, or nothing.
inline constexpr std::optional<DataFileType> dataFileTypeNamed(std::string_view name) {
    for (const auto& info : kDataFileTypes)
        if (info.name == name) return info.type;
    return std::nullopt;
}

static_assert(dataFileTypeInfo(DataFileType::Landscape).key.size() == 13);
static_assert(dataFileTypeInfo(DataFileType::Character).key.size() == 10);
static_assert(dataFileTypeInfo(DataFileType::Model).key.size() == 16);
