#pragma once
// The drawable particle system: every live particle is a coloured, textured
// square turned by the particle's rotation. Standalone, the system keeps one
// quad per particle of its budget, uploads the live quads after each update
// and draws them with one indexed call. Inside a particle batch node it
// writes its particles into its block of the batch node's atlas instead.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "CCParticleSystem.h"
#include "ccTypes.h"

class CCSpriteFrame;

// 16-bit indices address at most this many quads.
inline constexpr uint64_t kCCParticleQuadMaxParticles = 16384;

class CCParticleSystemQuad : public CCParticleSystem {
public:
    static Ref<CCParticleSystemQuad> particleWithFile(const std::string& plistFile);
    static Ref<CCParticleSystemQuad> particleWithTotalParticles(uint64_t numberOfParticles);

    CCParticleSystemQuad();
    ~CCParticleSystemQuad() override;

    // Budgets above kCCParticleQuadMaxParticles are capped to it.
    bool initWithTotalParticles(uint64_t numberOfParticles) override;
    // Allocates zeroed quads and indices for the budget; false when memory runs out.
    virtual bool allocMemory();
    // Grows the memory when needed (up to kCCParticleQuadMaxParticles), then
    // resets the system.
    void setTotalParticles(uint64_t totalParticles) override;
    virtual void initVAO();
    // Writes one texture rectangle (points) into every quad of the system.
    virtual void initTexCoordsWithRect(const CGRect& rect);
    // Sets the texture (unless one of the same GL name is set) and maps the
    // rectangle (points) onto every particle.
    virtual void setTextureWithRect(CCTexture2D* texture, const CGRect& rect);
    // The whole texture.
    void setTexture(CCTexture2D* texture) override;
    // The frame's texture and rectangle; frames with an offset fail an assertion.
    virtual void setDisplayFrame(CCSpriteFrame* spriteFrame);
    virtual void initIndices();
    void updateQuadWithParticle(sCCParticle* particle, const CGPoint& newPosition) override;
    void postStep() override;
    void draw() override;
    void setBatchNode(CCParticleBatchNode* batchNode) override;

    const ccV3F_C4B_T2F_Quad* quads() const { return _quads; }
    const uint16_t* indices() const { return _indices; }

private:
    void releaseGLObjects();

    ccV3F_C4B_T2F_Quad* _quads = nullptr;  // malloc'ed, one per particle of the budget
    uint16_t* _indices = nullptr;          // malloc'ed, six per quad
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    uint64_t _uploadedQuads = 0;  // quads the vertex buffer holds
    CGRect _texRect;              // last rectangle mapped, for quads added by growth
    bool _hasTexRect = false;
};
