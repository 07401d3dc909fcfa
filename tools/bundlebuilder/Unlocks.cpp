// The unlock description: CONTENT/unlockDescription.plist, checked and
// written into the bundle. Every condition must be one that play can meet,
// because the game counts a condition it cannot read as met:
//
//   { "<pack or bike name>": { "0": {condition}, "1": ..., "2": ... }, ... }
//
// with slots numbered from "0" without gaps (at most three), and conditions
//   {"Type": "Stars",   "RequiredStars": n > 0}
//   {"Type": "Bike",    "Bike": "<name>"}
//   {"Type": "Flip",    "Rotation": 360 | 720 | -360 | -720}
//   {"Type": "Wheelie", "Distance": 50 | 100 | 200}
// "Bike" conditions must not lead back to the entry they belong to. Only the
// plain file is written: a "-hd" copy would shadow it on retina devices.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "BundleBuilder.h"
#include "PropertyList.h"

namespace {

constexpr const char* kUnlockFile = "unlockDescription.plist";
constexpr size_t kMaxSlots = 3;

void checkInteger(const Value& condition, const char* key, const std::set<int64_t>& allowed, bool positive) {
    const Value* v = condition.find(key);
    if (!v || !v->isInteger()) throw BuildError(std::string("\"") + key + "\" must be an integer");
    const int64_t n = v->intValue();
    if (positive && (n <= 0 || n > INT32_MAX))
        throw BuildError(std::string("\"") + key + "\" must be a positive 32-bit number");
    if (!positive && !allowed.count(n)) {
        std::string list;
        for (int64_t a : allowed) list += (list.empty() ? "" : ", ") + std::to_string(a);
        throw BuildError(std::string("\"") + key + "\" must be one of " + list);
    }
}

// Checks one condition; returns the bike a "Bike" condition names, else "".
std::string checkCondition(const Value& condition) {
    if (!condition.isDictionary()) throw BuildError("a condition must be a dictionary");
    const Value& type = condition["Type"];
    if (!type.isString()) throw BuildError("\"Type\" must be a text");
    const std::string& t = type.asString();
    std::set<std::string> keys = {"Type"};
    std::string bike;
    if (t == "Stars") {
        checkInteger(condition, "RequiredStars", {}, true);
        keys.insert("RequiredStars");
    } else if (t == "Bike") {
        const Value& name = condition["Bike"];
        if (!name.isString() || name.asString().empty()) throw BuildError("\"Bike\" must be a bike's name");
        bike = name.asString();
        keys.insert("Bike");
    } else if (t == "Flip") {
        checkInteger(condition, "Rotation", {360, 720, -360, -720}, false);
        keys.insert("Rotation");
    } else if (t == "Wheelie") {
        checkInteger(condition, "Distance", {50, 100, 200}, false);
        keys.insert("Distance");
    } else {
        throw BuildError("type \"" + t + "\" cannot be met in play (known: Stars, Bike, Flip, Wheelie)");
    }
    for (const auto& [key, value] : condition.asDictionary())
        if (!keys.count(key)) throw BuildError("\"" + key + "\" does not belong to a " + t + " condition");
    return bike;
}

// Fails when "Bike" conditions lead from an entry back to it.
void checkNoCycles(const std::map<std::string, std::vector<std::string>>& needs) {
    enum class Mark { Open, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        auto mark = marks.find(name);
        if (mark != marks.end()) {
            if (mark->second == Mark::Done) return;
            std::string circle;
            for (auto it = std::find(path.begin(), path.end(), name); it != path.end(); ++it) circle += *it + " -> ";
            throw BuildError("\"Bike\" conditions lead in a circle: " + circle + name);
        }
        marks[name] = Mark::Open;
        path.push_back(name);
        if (auto it = needs.find(name); it != needs.end())
            for (const std::string& next : it->second) visit(next);
        path.pop_back();
        marks[name] = Mark::Done;
    };
    for (const auto& [name, unused] : needs) visit(name);
}

}  // namespace

std::vector<std::string> buildUnlockDescription(const std::string& contentDir, const std::string& outDir) {
    const std::string source = contentDir + "/" + kUnlockFile;
    std::error_code ec;
    if (!std::filesystem::exists(source, ec)) return {};
    try {
        std::string error;
        std::optional<Value> read = PropertyList::readFile(source, &error);
        if (!read) throw BuildError(error);
        if (!read->isDictionary()) throw BuildError("the root is not a dictionary");

        std::map<std::string, std::vector<std::string>> needs;
        for (const auto& [owner, slots] : read->asDictionary()) {
            try {
                if (!slots.isDictionary() || slots.size() == 0)
                    throw BuildError("must be a dictionary of numbered conditions");
                if (slots.size() > kMaxSlots) throw BuildError("has more than three conditions");
                for (size_t i = 0; i < slots.size(); ++i) {
                    const Value* condition = slots.find(std::to_string(i));
                    if (!condition) throw BuildError("conditions must be numbered \"0\", \"1\", \"2\" without gaps");
                    try {
                        std::string bike = checkCondition(*condition);
                        if (!bike.empty()) needs[owner].push_back(bike);
                    } catch (const BuildError& e) {
                        throw BuildError("condition " + std::to_string(i) + ": " + e.what());
                    }
                }
            } catch (const BuildError& e) {
                throw BuildError("\"" + owner + "\" " + e.what());
            }
        }
        checkNoCycles(needs);

        const std::string path = outDir + "/" + kUnlockFile;
        writeOutput(path, PropertyList::toXML(*read));
        return {path};
    } catch (const BuildError& e) {
        throw BuildError(source + ": " + e.what());
    }
}
