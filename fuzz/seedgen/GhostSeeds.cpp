// Seeds of the ghost readers: ghost files as the game saves them (with and
// without records) and single ghost records of each kind.
#include <string>

#include "FileIO.h"
#include "GameEngineGhost.h"
#include "SeedGen.h"
#include "AppPaths.h"

namespace seedgen {
namespace {

// A ghost of every record kind over a few ticks.
class SeedGhost : public GameEngineGhost {
public:
    void saveGhostConfiguration(Value& c) override { c.set("Bike", Value("Dirt Bike")); }
};

void fill(GameEngineGhost& g) {
    for (int32_t t = 0; t < 3; ++t) {
        g.setTick(t * 4);
        GameEngineGhostRecordSpriteUpdate* s = g.newSpriteUpdate(3);
        for (int i = 0; i < 3; ++i) s->sprites()[i] = {1, 0, {100.0 + t * 8 + i, 50.0 - i}, float(t * 3), 1, 1, 0};
        GameEngineGhostRecordAnimationUpdate* a = g.newAnimationUpdate();
        a->base.identifier = 2;
        a->point = {t * 2.0, 1.5};
        a->value1 = float(t);
    }
    g.newAnimationChange()->setAnimationName("walk");
}

}  // namespace

bool ghosts(const std::string& outDir, const std::string& kind) {
    bool ok = true;
    if (kind == "ghostfile") {
        AppPaths::setDocumentsDirectory(outDir);
        SeedGhost empty;
        empty.setStorageName("empty");
        ok = empty.save() && ok;
        SeedGhost full;
        fill(full);
        full.setStorageName("records");
        ok = full.save() && ok;
        return ok;
    }
    SeedGhost g;
    fill(g);
    for (int32_t pos = 0, i = 0; pos < g.dataSize(); ++i) {
        const auto* r = reinterpret_cast<const GameEngineGhostRecordBase*>(g.data() + pos);
        ok = writeFileAtomically(outDir + "/record" + std::to_string(i), g.data() + pos, size_t(r->length)) && ok;
        pos += r->length;
    }
    return ok;
}

}  // namespace seedgen
