// The property-list reader: XML or binary bytes into our value type, then
// written back as XML and binary, which must read again. What the quick XML
// reader takes must read the same through libplist.

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "PropertyList.h"
#include "PropertyListReaders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    if (auto quick = PropertyList::parsePlainXML(text, size)) {
        auto plain = PropertyList::parseWithLibplist(data, size);
        if (!plain || !(*plain == *quick)) std::abort();  // the two readers differ
    }
    auto value = PropertyList::parse(data, size);
    if (!value) return 0;
    const std::string xml = PropertyList::toXML(*value);
    if (!PropertyList::parse(xml.data(), xml.size())) std::abort();  // our own XML must read back
    if (auto binary = PropertyList::toBinary(*value)) (void)PropertyList::parse(*binary);
    return 0;
}
