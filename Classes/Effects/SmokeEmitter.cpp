/*
 * emitter() builds and initializes a smoke pool. Its size is 15 on devices of performance 2 or
 * lower, else 40, so every puff has a slot in _active. The pool is drawn through a sheet over the
 * smoke image, placed in the menu layer when there is one and otherwise in the fixed particle
 * layer. While emitting, tick starts one puff every second tick at the current emit position and
 * speed, then ticks each live puff and records whether any remain. The tint and blow-up setters
 * change every puff in the pool at once.
 */
#include "SmokeEmitter.h"

#include <algorithm>

#include "CCLayer.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "Log.h"
#include "Prefetch.h"

Ref<SmokeEmitter> SmokeEmitter::emitter() {
    auto e = makeRef<SmokeEmitter>();
    // Only a failed init gives null.
    if (!e->init()) return {};
    return e;
}

bool SmokeEmitter::init() {
    GameHelper* gh = GameHelper::Instance();
    _maxParticles = GameEngineDevice::Instance()->devicePerformance() <= 2 ? kPoolSizeSlow : kPoolSizeFast;
    _emitCounter = 0;
    _startOpacity = 155.0f;
    _isEmitting = false;

    _textureSprite = CCSprite::spriteWithFile(kImage);
    if (!_textureSprite || !_textureSprite->texture()) {
        VMLog("SmokeEmitter: unable to load '%s', no exhaust smoke", kImage);
        _textureSprite = nullptr;
        // A missing image still counts as success: the emitter has no sheet and no puffs, so
        // emitting does nothing.
        return true;
    }
    _batchNode = GameEngineSpriteSheet::spriteSheetWithTexture(_textureSprite->texture());
    if (!_batchNode) return true;
    _batchNode->addToLayer(gh->menuLayer() ? gh->menuLayer() : gh->fixedParticleLayer(), 0);
    const CGSize size = _textureSprite->texture()->contentSize();
    // Each puff uses the whole smoke image as its rectangle.
    _rcParticle = CGRect{{0, 0}, size};
    _particles.reserve(size_t(_maxParticles));
    for (int i = 0; i < _maxParticles; ++i) createParticle();
    return true;
}

SmokeEmitter::~SmokeEmitter() {
    for (const Ref<SmokeParticle>& p : _particles) p->keepActivityIn(nullptr);
    if (_batchNode) _batchNode->removeFromParent();
}

void SmokeEmitter::createParticle() {
    if (!_batchNode) return;
    Ref<SmokeParticle> p = SmokeParticle::particleWithSpriteSheet(_batchNode.get(), _rcParticle);
    if (!p) return;
    p->setStartOpacity(_startOpacity);
    // A puff's slot in _active is its index in the pool.
    if (_particles.size() < _active.size()) p->keepActivityIn(&_active[_particles.size()]);
    _particles.push_back(p);
}

VM_TICK_CODE SmokeParticle* SmokeEmitter::getInactiveParticle() const {
    // The first free puff in pool order, or null when all are live.
    for (size_t k = 0; k < _particles.size(); ++k)
        if (!activeAt(k)) return _particles[k].get();
    return nullptr;
}

VM_TICK_CODE void SmokeEmitter::activateParticle() {
    // With every puff live, this emission is dropped.
    if (SmokeParticle* p = getInactiveParticle()) p->activateAt(_emitPos, _bigSmoke, _emitSpeed);
}

VM_TICK_CODE void SmokeEmitter::tick(double dt) {
    _hasActiveParticles = false;
    if (_isEmitting) {
        // The counter runs 0, 1, emit, 0, 1, emit… It is kept while not emitting, so emitting can
        // resume on its first tick.
        if (_emitCounter > 0) {
            activateParticle();
            _emitCounter = 0;
        } else {
            ++_emitCounter;
        }
    }
    for (size_t k = 0; k < _particles.size(); ++k) {
        if (!activeAt(k)) continue;
        _particles[k]->tick(dt);
        _hasActiveParticles = true;
    }
}

VM_TICK_CODE void SmokeEmitter::collectTickData(Prefetch::LineList& lines) const {
    lines.addObject(this);
    lines.add(_particles.data(), _particles.size() * sizeof(_particles[0]));
    // Puffs join and leave the batch node.
    if (_batchNode && _batchNode->spriteBatchNode()) _batchNode->spriteBatchNode()->listChildChangeLines(lines);
    // Only while emitting is the first free puff listed, since it is the only one that can start
    // this tick.
    bool next = _isEmitting;
    for (size_t k = 0; k < _particles.size(); ++k) {
        const bool live = activeAt(k);
        if (!live && !next) continue;
        if (!live) next = false;
        const SmokeParticle* p = _particles[k].get();
        lines.addObject(p);
        // A live puff moves and fades; the next one is laid out whole.
        if (live)
            p->sprite()->listMoveLines(lines, true);
        else
            lines.addObject(p->sprite());
    }
}

void SmokeEmitter::reset() {
    for (const Ref<SmokeParticle>& p : _particles) p->deactivate();
    // The emit counter is kept.
    _isEmitting = false;
}

int SmokeEmitter::activeCount() const {
    int n = 0;
    for (const Ref<SmokeParticle>& p : _particles) n += p->isActive();
    return n;
}

void SmokeEmitter::setParticleColors(const ccColor3B& base, const ccColor3B& variation) {
    GameEngineMath* math = GameEngineMath::Instance();
    auto channel = [math](uint8_t b, uint8_t v) {
        // Half the variation by integer division: base 100 with variation 20 gives 90..110,
        // variation 21 also gives ±10, and base 250 caps at 255.
        const int half = v / 2;
        return uint8_t(std::clamp(int(b) + math->getRandomFrom(-half, half), 0, 255));
    };
    for (const Ref<SmokeParticle>& p : _particles)
        p->setStartColor(ccColor3B{channel(base.r, variation.r), channel(base.g, variation.g),
                                   channel(base.b, variation.b)});
}

void SmokeEmitter::setSmokeBlack() {
    for (const Ref<SmokeParticle>& p : _particles) p->setStartColor(ccColor3B{0, 0, 0});
}

void SmokeEmitter::blowUp() {
    // Puffs started after this draw at twice their chosen scale.
    for (const Ref<SmokeParticle>& p : _particles) p->setBlowUp(true);
}
