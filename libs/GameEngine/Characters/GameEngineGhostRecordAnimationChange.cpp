#include "GameEngineGhostRecordAnimationChange.h"

#include <cstring>

void GameEngineGhostRecordAnimationChange::setAnimationName(const std::string& name) {
    size_t n = std::min(name.size(), sizeof(animationName) - 1);
    // Step back over continuation bytes so no character is cut in half.
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    std::memset(animationName, 0, sizeof(animationName));
    std::memcpy(animationName, name.data(), n);
}
