// TMX tile maps: map, tilesets, layers (with base64 and compressed tile
// data), object groups and properties.

#include <cstdint>
#include <string>

#include "CCTMXXMLParser.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)CCTMXMapInfo::formatWithXML(std::string(reinterpret_cast<const char*>(data), size),
                                      fuzz::scratchDirectory());
    return 0;
}
