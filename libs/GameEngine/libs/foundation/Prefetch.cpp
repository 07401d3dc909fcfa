#include "Prefetch.h"

#include <dlfcn.h>
#include <link.h>

namespace Prefetch {

namespace {
// The code of an exported function: its first byte and its size (0 when the
// loaded libraries do not export it).
struct Function {
    uintptr_t start = 0;
    size_t size = 0;
};
Function find(const char* name) {
    void* address = dlsym(RTLD_DEFAULT, name);
    Dl_info info{};
    ElfW(Sym)* symbol = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) || !symbol)
        return {};
    return {reinterpret_cast<uintptr_t>(address), size_t(symbol->st_size)};
}
}  // namespace

LibraryCode::LibraryCode(std::initializer_list<const char*> symbolNames) : _names(symbolNames.size()) {
    for (const char* name : symbolNames) {
        if (_count == kCapacity) break;
        const Function f = find(name);
        if (!f.size) continue;
        _from[_count] = reinterpret_cast<const char*>(f.start & ~uintptr_t(kLine - 1));
        _to[_count] = reinterpret_cast<const char*>(f.start + f.size);
        ++_count;
    }
}

size_t LibraryCode::bytes() const {
    size_t total = 0;
    for (size_t i = 0; i < _count; ++i) total += size_t(_to[i] - _from[i]);
    return total;
}

}  // namespace Prefetch
