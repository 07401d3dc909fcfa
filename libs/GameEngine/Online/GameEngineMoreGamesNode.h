#pragma once
// One entry of the more-games list: the fields the list's sources give.
// The more-games screen draws entries and fetches their images.

#include <optional>
#include <string>

#include "Ref.h"
#include "Value.h"

class GameEngineMoreGamesNode : public Object {
public:
    // Sets every field from an entry dictionary; a missing key clears its
    // field (NO for the flags). Image names that are not plain file names
    // are not taken (see isSafeImageName).
    void setFromEntry(const Value& entry);

    // Whether a configuration's image name may name a file in the documents
    // folder: 1 to 64 of A-Z a-z 0-9 . _ -, ending in .png, .jpg or .jpeg.
    static bool isSafeImageName(const std::string& name);

    std::string appID;
    bool enabled = false;
    bool downloadDisabled = false;
    std::optional<std::string> iTunesPath;
    std::optional<std::string> androidPath;
    std::optional<std::string> amazonPath;
    std::optional<std::string> trailerPath;
    std::optional<std::string> imageSD;
    std::optional<std::string> imageHD;
    std::optional<std::string> textHeader;
    std::optional<std::string> textDescription;
};
