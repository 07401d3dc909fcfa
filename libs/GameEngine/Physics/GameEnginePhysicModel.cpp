/*
 * Loads a model file into a dictionary, reads its body and image entries once, and on parse builds
 * them in a physics world: bodies first, then joints, then images attached to the bodies they
 * name. The entry tables keep one slot per file entry, null where nothing was built, so the file
 * indices used by joints and images stay valid. Each part builder calls handOver with its name,
 * and only names a subclass declared reach its slots. unparse, destroyBody and destroyJoint null
 * every table entry and slot that points at a part before dropping it.
 */
#include "GameEnginePhysicModel.h"

#include "CCFileUtils.h"
#include "GameEngineDataFile.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicModelValues.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"

#include "GameEngineSpriteSheet.h"

namespace {
// Model files describe a bike or a handful of bodies.
constexpr size_t kMaxModelEntries = 4096;

// Accepts only relative names with no parent-directory step: "bikes/cross" passes, while "",
// "/bikes/cross", "..", "../x" and "bikes/../x" are rejected.
bool isPlainResourceName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    return name != ".." && name.find("../") == std::string::npos && name.find("/..") == std::string::npos;
}

// Drops the directory and removes every "-hd", so "gfx/wheel-hd.png" becomes "wheel.png".
std::string frameNameFromFile(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    for (size_t at; (at = name.find("-hd")) != std::string::npos;) name.erase(at, 3);
    return name;
}
}  // namespace

// Null when the file cannot be loaded; with parse false the entries are only read, and nothing is
// built until parse is called.
Ref<GameEnginePhysicModel> GameEnginePhysicModel::modelFromFile(const std::string& name, bool parse) {
    auto m = makeRef<GameEnginePhysicModel>();
    if (!m->initFromFile(name, parse)) return nullptr;
    return m;
}

GameEnginePhysicModel::GameEnginePhysicModel() = default;

// Joints are released before the bodies they connect, and the slot map is cleared without writing
// through its pointers.
GameEnginePhysicModel::~GameEnginePhysicModel() {
    // A subclass's part slots are gone already.
    _slots.clear();
    _joints.clear();
    _bodies.clear();
}

// _isParsed is reset first so a failed load never leaves the model marked as built. A name
// rejected by isPlainResourceName, or with no resolvable "<name>.model" path, ends in the same log
// line and false as an unreadable file.
bool GameEnginePhysicModel::initFromFile(const std::string& name, bool parse) {
    _isParsed = false;
    std::optional<Value> root;
    if (isPlainResourceName(name)) {
        const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(name + ".model");
        if (!path.empty()) root = GameEngineDataFile::read(path, DataFileType::Model);
    }
    if (!root || !root->isDictionary()) {
        VMLog("GameEnginePhysicModel: Unable to load physic model from '%s", name.c_str());
        return false;
    }
    return initWithData(*root, parse);
}

bool GameEnginePhysicModel::initWithData(const Value& data, bool parse) {
    _isParsed = false;
    // A non-dictionary is refused before any state changes.
    if (!data.isDictionary()) return false;
    _data = data;
    _bodies.clear();
    _joints.clear();
    readEntries();
    if (parse) this->parse();
    return true;
}

// Every element of the body array gets an entry, an empty optional when it is no dictionary, so
// entry i still matches file position i; images are not indexed that way and just skip
// non-dictionaries. Both loops stop at kMaxModelEntries.
void GameEnginePhysicModel::readEntries() {
    _bodyEntries.clear();
    _imageEntries.clear();
    const Value& bodies = _data["body"];
    for (size_t i = 0; bodies.isArray() && i < bodies.size() && i < kMaxModelEntries; ++i) {
        std::optional<GameEnginePhysicModelBody::Definition>& entry = _bodyEntries.emplace_back();
        if (!bodies[i].isDictionary()) continue;
        entry.emplace();
        GameEnginePhysicModelBody::read(bodies[i], *entry);
    }
    const Value& images = _data["image"];
    for (size_t i = 0; images.isArray() && i < images.size() && i < kMaxModelEntries; ++i)
        if (images[i].isDictionary()) readImage(images[i], _imageEntries.emplace_back());
}

// _world is weak, so once the set world is gone, or when none was set, the shared instance is
// used.
GameEnginePhysicWorld* GameEnginePhysicModel::world() const {
    GameEnginePhysicWorld* w = _world.get();
    return w ? w : GameEnginePhysicWorld::Instance();
}

// Does nothing once built or when there is no world. While the world is locked the build is
// queued, and the captured Ref keeps the model alive until that call runs.
void GameEnginePhysicModel::parse() {
    if (_isParsed) return;
    GameEnginePhysicWorld* w = world();
    if (!w) return;
    if (w->isLocked()) {
        // Built right after the sub-step.
        Ref<GameEnginePhysicModel> self(this);
        w->performWhenUnlocked([self] { self->parse(); });
        return;
    }
    _entryBodies.clear();
    _entryJoints.clear();
    // A null is pushed for an unusable or failed entry: entries [ok, not-a-dictionary, ok] give
    // [b0, null, b2], so an image naming body 2 still finds b2.
    for (const std::optional<GameEnginePhysicModelBody::Definition>& entry : _bodyEntries) {
        GameEnginePhysicModelBody* made = nullptr;
        if (entry) {
            if (Ref<GameEnginePhysicModelBody> b = GameEnginePhysicModelBody::bodyWithDefinition(*entry, this)) {
                _bodies.push_back(b);
                made = b.get();
            }
        }
        _entryBodies.push_back(made);
    }
    // Joints follow bodies because they look bodies up by entry index; a joint counts only if
    // parseJoint grew _joints, otherwise its slot is null.
    const Value& joints = _data["joint"];
    for (size_t i = 0; joints.isArray() && i < joints.size() && i < kMaxModelEntries; ++i) {
        const size_t before = _joints.size();
        if (joints[i].isDictionary()) parseJoint(joints[i]);
        _entryJoints.push_back(_joints.size() > before ? _joints.back().get() : nullptr);
    }
    // An image whose body index is out of range, or whose body failed, is skipped.
    for (const ImageDefinition& image : _imageEntries)
        if (GameEnginePhysicModelBody* b = bodyForEntry(image.body)) attachImage(image, b);
    _isParsed = true;
}

// The body is kept but gets no entry-table slot, so bodyForEntry never returns it.
GameEnginePhysicModelBody* GameEnginePhysicModel::parseBody(const Value& entry) {
    Ref<GameEnginePhysicModelBody> b = GameEnginePhysicModelBody::bodyWithDefinition(entry, this);
    if (!b) return nullptr;
    _bodies.push_back(b);
    return b.get();
}

void GameEnginePhysicModel::parseJoint(const Value& entry) {
    if (Ref<GameEnginePhysicModelJoint> j = GameEnginePhysicModelJoint::jointWithDefinition(entry, this))
        _joints.push_back(j);
}

void GameEnginePhysicModel::parseImage(const Value& entry) {
    const int64_t index = entry["body"].intValue();
    if (GameEnginePhysicModelBody* b = bodyForEntry(index)) parseImage(entry, b);
}

void GameEnginePhysicModel::parseImage(const Value& entry, GameEnginePhysicModelBody* body) {
    ImageDefinition image;
    readImage(entry, image);
    attachImage(image, body);
}

// Only a missing "opacity" key defaults to 1; bad records whether any number read here was
// non-finite.
void GameEnginePhysicModel::readImage(const Value& entry, ImageDefinition& out) {
    out.body = entry["body"].intValue();
    out.frame = frameNameFromFile(entry["file"].stringValue());
    out.key = entry["name"].stringValue();
    GameEnginePhysicModelValues in(entry);
    out.center = in.point("center");
    out.angle = in.number("angle");
    out.opacity = entry.contains("opacity") ? in.number("opacity") : 1.0f;
    out.order = in.number("renderOrder");
    out.bad = in.bad();
}

// The sprite key is stored before the sprite-sheet and value checks, so a body keeps its image key
// even when no sprite is attached; clonePhysicObject finds images by that key.
void GameEnginePhysicModel::attachImage(const ImageDefinition& image, GameEnginePhysicModelBody* body) {
    if (!body || !body->physicObject()) return;
    const std::string& frame = image.frame;
    if (frame.empty()) return;
    body->setSpriteKey(image.key);
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (!sheet || !sheet->containsFrameName(frame)) return;
    const b2Vec2 c = image.center;
    const float a = image.angle;
    const float opacity = image.opacity;
    const float order = image.order;
    if (image.bad) {
        VMLog("GameEnginePhysicModel: Ignoring image '%s' (non-finite value)", frame.c_str());
        return;
    }
    // Render order is truncated to an integer z, e.g. 3.7 gives 3; values outside ±1e9 give 0 so
    // the cast stays in range.
    const int64_t z = order > -1e9f && order < 1e9f ? static_cast<int64_t>(order) : 0;
    Ref<CCSprite> sprite = sheet->spriteWithFrame(frame, CGPointZero, z);
    if (!sprite) return;
    // A zero centre keeps the sprite's default anchor; otherwise half the frame size is scaled by
    // 0.125 and the negated centre, taken within -half..half, is scaled into the 0..1 anchor
    // range.
    if (c.x != 0 || c.y != 0) {
        const CGSize size = sheet->getSizeForFrame(frame);
        const float hw = static_cast<float>(size.width) * 0.125f * 0.5f;
        const float hh = static_cast<float>(size.height) * 0.125f * 0.5f;
        GameEngineMath* m = GameEngineMath::Instance();
        sprite->setAnchorPoint(CGPoint{m->scaleValueWithSource(-c.x, -hw, hw, 0, 1),
                                       m->scaleValueWithSource(-c.y, -hh, hh, 0, 1)});
    }
    // Clamped to 0..1 and scaled to 0..255; 0.5 gives 127 after truncation.
    const float o = opacity < 0 ? 0 : (opacity > 1 ? 255 : opacity * 255);
    sprite->setOpacity(static_cast<uint8_t>(o));
    sprite->setRotation(a);
    GameEnginePhysicObject* po = body->physicObject();
    // The angle times -180/π: radians turned into degrees with the sign flipped.
    po->setSpriteRotationOffset(a * -57.29578f);
    po->setEnableSpriteUpdate(true);
    po->setSprite(sprite);
}

// Slots are nulled first so subclass pointers do not outlive the parts; joints go before bodies.
// The data and read entries stay, so parse can rebuild.
void GameEnginePhysicModel::unparse() {
    clearSlots();
    _joints.clear();
    _bodies.clear();
    _entryBodies.clear();
    _entryJoints.clear();
    _isParsed = false;
}

// Needs a built body of that name, then rebuilds from the first file entry with the same name and
// copies the source's state onto it with makeLike. Sharing the name, the clone is handed over and
// replaces a declared slot of that name, while getModelBody still returns the original, which is
// earlier in _bodies. Images named by the source's sprite key are attached to the clone too.
GameEnginePhysicModelBody* GameEnginePhysicModel::clonePhysicObject(const std::string& name) {
    GameEnginePhysicModelBody* source = getModelBody(name);
    if (!source) return nullptr;
    const Value& bodies = _data["body"];
    for (size_t i = 0; bodies.isArray() && i < bodies.size(); ++i) {
        const Value& entry = bodies[i];
        if (!entry.isDictionary() || entry["name"].stringValue() != name) continue;
        GameEnginePhysicModelBody* clone = parseBody(entry);
        if (!clone) return nullptr;
        if (source->physicObject() && clone->physicObject())
            clone->physicObject()->makeLike(source->physicObject());
        if (!source->spriteKey().empty()) {
            const Value& images = _data["image"];
            for (size_t k = 0; images.isArray() && k < images.size(); ++k)
                if (images[k].isDictionary() && images[k]["name"].stringValue() == source->spriteKey())
                    parseImage(images[k], clone);
        }
        return clone;
    }
    return nullptr;
}

void GameEnginePhysicModel::setPosition(const CGPoint& position) {
    for (const auto& b : _bodies) b->setPosition(position);
}

GameEnginePhysicObject* GameEnginePhysicModel::getPhysicObject(const std::string& name) const {
    GameEnginePhysicModelBody* b = getModelBody(name);
    return b ? b->physicObject() : nullptr;
}

// First match wins; an empty name matches nothing, so unnamed bodies cannot be fetched by name.
GameEnginePhysicModelBody* GameEnginePhysicModel::getModelBody(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& b : _bodies)
        if (b->name() == name) return b.get();
    return nullptr;
}

GameEnginePhysicModelJoint* GameEnginePhysicModel::getModelJoint(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& j : _joints)
        if (j->name() == name) return j.get();
    return nullptr;
}

b2Joint* GameEnginePhysicModel::getJoint(const std::string& name) const {
    GameEnginePhysicModelJoint* j = getModelJoint(name);
    return j ? j->joint() : nullptr;
}

GameEnginePhysicObject* GameEnginePhysicModel::getPhysicObjectAt(int index) const {
    if (index < 0 || index >= getBodiesCount()) return nullptr;
    return _bodies[static_cast<size_t>(index)]->physicObject();
}

// Only the first body with that name. Table and slot pointers to it are nulled before erasing,
// since erasing may drop the last reference.
void GameEnginePhysicModel::destroyBody(const std::string& name) {
    for (auto it = _bodies.begin(); it != _bodies.end(); ++it) {
        if ((*it)->name() != name || name.empty()) continue;
        GameEnginePhysicModelBody* dying = it->get();
        for (auto& e : _entryBodies)
            if (e == dying) e = nullptr;
        for (auto& [key, slot] : _slots)
            if (slot.body && slot.body->get() == dying) *slot.body = nullptr;
        _bodies.erase(it);  // its joints go with it; their handles read null
        return;
    }
}

// The Box2D joint is destroyed through the world before the wrapper is erased, then table entries
// and declared slots pointing at it are nulled; only the first match goes.
void GameEnginePhysicModel::destroyJoint(const std::string& name) {
    for (auto it = _joints.begin(); it != _joints.end(); ++it) {
        if ((*it)->name() != name || name.empty()) continue;
        if (b2Joint* j = (*it)->joint()) world()->destroyJoint(j);
        GameEnginePhysicModelJoint* dying = it->get();
        for (auto& e : _entryJoints)
            if (e == dying) e = nullptr;
        for (auto& [key, slot] : _slots)
            if (slot.joint && slot.joint->get() == dying) *slot.joint = nullptr;
        _joints.erase(it);
        return;
    }
}

// Only the low 8 bits count: 300 becomes 44 and -1 becomes 255.
void GameEnginePhysicModel::setSpritesOpacity(int opacity) {
    for (const auto& b : _bodies)
        if (b->physicObject() && b->physicObject()->sprite())
            b->physicObject()->sprite()->setOpacity(static_cast<uint8_t>(opacity & 0xFF));
}

void GameEnginePhysicModel::setVisible(bool visible) {
    for (const auto& b : _bodies)
        if (b->physicObject() && b->physicObject()->sprite()) b->physicObject()->sprite()->setVisible(visible);
}

void GameEnginePhysicModel::resetLinearVelocity() {
    for (const auto& b : _bodies)
        if (b->physicObject()) b->physicObject()->setLinearVelocity(CGPointZero);
}

void GameEnginePhysicModel::resetAngularVelocity() {
    for (const auto& b : _bodies)
        if (b->physicObject()) b->physicObject()->setAngularVelocity(0);
}

// Null for negative or past-the-end indices and for entries whose body failed or was destroyed.
GameEnginePhysicModelBody* GameEnginePhysicModel::bodyForEntry(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(_entryBodies.size())) return nullptr;
    return _entryBodies[static_cast<size_t>(index)];
}

GameEnginePhysicModelJoint* GameEnginePhysicModel::jointForEntry(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(_entryJoints.size())) return nullptr;
    return _entryJoints[static_cast<size_t>(index)];
}

// Keyed by part name; one name can hold a body, a fixture and a joint slot at once, and declaring
// a kind again replaces its pointer.
void GameEnginePhysicModel::declarePart(const std::string& name, Ref<GameEnginePhysicModelBody>* slot) {
    _slots[name].body = slot;
}
void GameEnginePhysicModel::declarePart(const std::string& name, Ref<GameEnginePhysicModelFixture>* slot) {
    _slots[name].fixture = slot;
}
void GameEnginePhysicModel::declarePart(const std::string& name, Ref<GameEnginePhysicModelJoint>* slot) {
    _slots[name].joint = slot;
}

// Writes only into a declared slot of the same kind; other names and kinds are ignored.
void GameEnginePhysicModel::handOver(const std::string& name, GameEnginePhysicModelBody* body) {
    auto it = _slots.find(name);
    if (it != _slots.end() && it->second.body) *it->second.body = body;
}
void GameEnginePhysicModel::handOver(const std::string& name, GameEnginePhysicModelFixture* fixture) {
    auto it = _slots.find(name);
    if (it != _slots.end() && it->second.fixture) *it->second.fixture = fixture;
}
void GameEnginePhysicModel::handOver(const std::string& name, GameEnginePhysicModelJoint* joint) {
    auto it = _slots.find(name);
    if (it != _slots.end() && it->second.joint) *it->second.joint = joint;
}

// Nulls what the slots point to but keeps the declarations, so the next parse hands parts over
// again.
void GameEnginePhysicModel::clearSlots() {
    for (auto& [key, slot] : _slots) {
        if (slot.body) *slot.body = nullptr;
        if (slot.fixture) *slot.fixture = nullptr;
        if (slot.joint) *slot.joint = nullptr;
    }
}
