/*
 * Fills one more-games entry from a property-list dictionary and checks image names before they
 * can become file names.
 */
#include "GameEngineMoreGamesNode.h"

namespace {
// Only a string value counts; a value of any other type reads as absent.
std::optional<std::string> text(const Value& entry, const char* key) {
    const Value* v = entry.find(key);
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}
// Accepts only booleans and numbers; a string value or a missing key reads as false.
bool flag(const Value& entry, const char* key) {
    const Value* v = entry.find(key);
    return v && (v->isBoolean() || v->isNumber()) && v->boolValue();
}
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}
}  // namespace

// The suffix test is case-sensitive: "icon-hd.png" passes, while "icon.PNG" fails the suffix test
// and "a/b.png" fails on the slash.
bool GameEngineMoreGamesNode::isSafeImageName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    if (name == "." || name == "..") return false;
    return endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".jpeg");
}

void GameEngineMoreGamesNode::setFromEntry(const Value& entry) {
    // A missing or non-string ID keeps the old appID; every other field is overwritten, absent
    // ones cleared.
    if (auto id = text(entry, "ID")) appID = *id;
    enabled = flag(entry, "enabled");
    downloadDisabled = flag(entry, "downloadDisabled");
    iTunesPath = text(entry, "iTunesPath");
    androidPath = text(entry, "androidPath");
    amazonPath = text(entry, "amazonPath");
    trailerPath = text(entry, "trailerPath");
    imageSD = text(entry, "imageSD");
    imageHD = text(entry, "imageHD");
    if (imageSD && !isSafeImageName(*imageSD)) imageSD.reset();
    if (imageHD && !isSafeImageName(*imageHD)) imageHD.reset();
    textHeader = text(entry, "header");
    textDescription = text(entry, "description");
}
