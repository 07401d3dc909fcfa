// datatool: packs property lists into the game's scrambled data files, unpacks
// them again, and converts or prints property lists.

#include <cstdio>
#include <string>
#include <vector>

#include "GameEngineDataFile.h"
#include "PropertyList.h"

namespace {

// Printed to stdout for --help, -h or help; usage errors only point to it and do not print it.
const char* kUsage =
    "usage: datatool COMMAND ARGS\n"
    "\n"
    "  pack TYPE IN OUT     write the plist IN (XML or binary) as a data file of TYPE\n"
    "  unpack TYPE IN OUT   read the data file IN of TYPE and write it as an XML plist\n"
    "  xml IN OUT           convert the plist IN to XML\n"
    "  binary IN OUT        convert the plist IN to binary\n"
    "  print IN             print the plist IN readably\n"
    "  --help               show this text\n"
    "\n"
    "TYPE is landscape, character or model.\n";

// Exit status 1 means a runtime failure, such as an unreadable input, an encoding failure or a
// failed write; it is kept apart from status 2 for misuse.
int fail(const std::string& message) {
    std::fprintf(stderr, "datatool: %s\n", message.c_str());
    return 1;
}

// Exit status 2 means a command-line mistake.
int usageError(const std::string& message) {
    std::fprintf(stderr, "datatool: %s (see datatool --help)\n", message.c_str());
    return 2;
}

// Returns 0 on success, so a command can return this result directly as its exit status; on
// failure it reports the writer's error text and returns 1.
int writeOut(const std::string& path, const Bytes& bytes) {
    std::string error;
    if (!writeFileAtomically(path, bytes, &error)) return fail(error);
    return 0;
}

// Turns the XML text into bytes so that text and binary output share the writeOut path.
Bytes xmlBytes(const Value& value) {
    const std::string xml = PropertyList::toXML(value);
    return Bytes(xml.begin(), xml.end());
}

// Dispatches on args[0], which is argv[1], and returns the exit status: 0 on success, 1 on
// failure, 2 on misuse; help is checked first, so it needs no argument count.
int run(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("missing command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Counts the arguments after the command; the empty check above keeps size() - 1 from
    // wrapping. For example, "pack landscape in" has size 3, so 2 != 3, which prints "pack takes
    // TYPE IN OUT" and makes the caller return 2.
    auto expectArgs = [&](size_t count, const char* shape) -> bool {
        if (args.size() - 1 == count) return true;
        usageError(command + " takes " + shape);
        return false;
    };

    if (command == "pack" || command == "unpack") {
        if (!expectArgs(3, "TYPE IN OUT")) return 2;
        // The type name is validated before any file is read, so a bad name exits with 2 and never
        // touches the disk.
        auto type = dataFileTypeNamed(args[1]);
        if (!type) return usageError("unknown type '" + args[1] + "' (landscape, character or model)");
        std::string error;
        if (command == "pack") {
            auto value = PropertyList::readFile(args[2], &error);
            if (!value) return fail(error);
            auto bytes = GameEngineDataFile::pack(*value, *type, &error);
            if (!bytes) return fail(error);
            return writeOut(args[3], *bytes);
        }
        // The unpack output is always XML, whatever the caller wants.
        auto value = GameEngineDataFile::read(args[2], *type, &error);
        if (!value) return fail(error);
        return writeOut(args[3], xmlBytes(*value));
    }

    if (command == "xml" || command == "binary") {
        if (!expectArgs(2, "IN OUT")) return 2;
        std::string error;
        auto value = PropertyList::readFile(args[1], &error);
        if (!value) return fail(error);
        if (command == "xml") return writeOut(args[2], xmlBytes(*value));
        // An empty result means the value cannot be represented as a binary plist, which is
        // reported with exit status 1.
        auto bytes = PropertyList::toBinary(*value);
        if (!bytes) return fail("cannot encode '" + args[1] + "' as a binary plist");
        return writeOut(args[2], *bytes);
    }

    if (command == "print") {
        if (!expectArgs(1, "IN")) return 2;
        std::string error;
        auto value = PropertyList::readFile(args[1], &error);
        if (!value) return fail(error);
        std::string text = value->describe();
        // Ensures the output ends with a line break; an empty description prints as a single
        // newline.
        if (text.empty() || text.back() != '\n') text.push_back('\n');
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    return usageError("unknown command '" + command + "'");
}

}  // namespace

// argv[0] is dropped, so args[0] is the command; any std::exception that escapes run is reported
// through fail and yields status 1.
int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
