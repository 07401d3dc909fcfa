// The effects' per-tick work allocates nothing once warmed up. Allocations
// are counted through the global operator new, replaced here for this test
// program; the replacements are weak so that a counting replacement of
// another test in the same program takes precedence (the test then checks
// that counting works before it relies on it). Under AddressSanitizer, whose
// runtime may keep its own operator new, the sanitizer's allocation hook
// counts every allocation of the test's thread (malloc included) instead.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/allocator_interface.h>)
#define VM_COUNT_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VM_COUNT_WITH_ASAN 1
#endif
#endif
// GCC's sanitizer runtime ships no allocator hooks header: count through
// operator new there.
#if defined(VM_COUNT_WITH_ASAN) && !__has_include(<sanitizer/allocator_interface.h>)
#undef VM_COUNT_WITH_ASAN
#endif
#ifdef VM_COUNT_WITH_ASAN
#include <dlfcn.h>
#include <execinfo.h>
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's runtime has the hook but ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif
#endif

#include "Bike.h"
#include "DirtParticleManager.h"
#include "EffectsTestSupport.h"
#include "GameEngineCamera.h"
#include "SmokeEmitter.h"

namespace {
std::atomic<uint64_t> gNewCalls{0};
#ifdef VM_COUNT_WITH_ASAN
std::atomic<uint64_t> gHookedAllocations{0};
thread_local bool tCountAllocations = false;
// OpenAL Soft keeps a pool of property updates that its mixer thread hands
// back; when that thread lags (a loaded machine), a setter grows the pool by
// one block. That is the driver's bounded pool, not per-tick work of ours, so
// allocations made inside the OpenAL library are left out of the count.
bool insideOpenAl() {
    void* frames[48];
    const int n = backtrace(frames, 48);
    for (int i = 0; i < n; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) && info.dli_fname && std::strstr(info.dli_fname, "libopenal")) return true;
    }
    return false;
}
void onAllocation(const volatile void*, size_t) {
    if (!tCountAllocations) return;
    tCountAllocations = false;  // the stack walk may allocate
    if (!insideOpenAl()) gHookedAllocations.fetch_add(1, std::memory_order_relaxed);
    tCountAllocations = true;
}
void onRelease(const volatile void*) {}
#endif
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((weak)) void* operator new(std::size_t size) {
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((weak)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((weak)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
__attribute__((weak)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
__attribute__((weak)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class EffectsAllocationTest : public EffectsTest {};

TEST_F(EffectsAllocationTest, DirtSmokeAndBikeEffectsTickWithoutAllocating) {
#ifdef VM_COUNT_WITH_ASAN
    {
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder before any counting
    }
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
    auto allocations = [] { return gHookedAllocations.load(); };
    {
        tCountAllocations = true;
        const uint64_t before = allocations();
        delete new int(1);
        tCountAllocations = false;
        ASSERT_EQ(allocations() - before, 1u) << "the allocation hook counts";
    }
#else
    auto allocations = [] { return gNewCalls.load(); };
    {
        const uint64_t before = allocations();
        delete new int(1);
        if (allocations() == before) GTEST_SKIP() << "operator new is counted elsewhere in this program";
    }
#endif
    DirtParticleManager* dirt = DirtParticleManager::Instance();
    dirt->setParticleTextures({"dirtA.png", "dirtB.png", "dirtC.png"});
    dirt->setAlternateParticleTextures({"altA.png", "altB.png"});
    dirt->reset();
    Ref<SmokeEmitter> smoke = SmokeEmitter::emitter();
    smoke->setIsEmitting(true);
    smoke->setEmitSpeed({-125, 10});

    Ref<BikeInfo> info = BikeInfo::bikeInfoWithName("Test Bike");
    info->setAudioIdle("idle.wav");
    info->setAudioEngine("engine.wav");
    info->setEnginePitchMin(0.7f);
    info->setEnginePitchMax(1.6f);
    Ref<Bike> bike = Bike::bike();
    bike->setBikeInfo(info.get());
    bike->setSndUnderground(GameEngineAudioStream::streamWithFile("onGravel.wav").get());
    bike->setSndAir(GameEngineAudioStream::streamWithFile("air2.wav").get());
    bike->initAudio();
    bike->setSmokeEmitter(smoke.get());
    bike->setControlState(Bike::kControlAccelerate);
    bike->setAbsoluteSpeed(120);

    GameEngineCamera* camera = GameEngineCamera::Instance();
    GameHelper* gh = GameHelper::Instance();
    const int types[] = {3, 1001, 1002, 1003, 0};
    auto frame = [&](int i) {
        camera->setPosition({double(i % 50), double(i % 7)});
        dirt->setNextPhysicType(types[i % 5]);
        gh->setUseAlternateParticleTexture(i % 40 < 10);
        dirt->createDriveParticleAt({100, 100}, 5, 60, true, i % 2 == 0, true);
        if (i % 3 == 0) dirt->createBrakeParticleAt({100, 100}, 5, 40, true, true);
        if (i % 4 == 0) dirt->createSpinParticleAt({100, 100}, 5, 30, i % 8 == 0);
        if (i % 30 == 0) dirt->createCrashEffectAt({100, 100}, 50, 0);
        if (i % 20 == 0) dirt->createBumpEffectAt({100, 100}, 40, 0, 20);
        if (i % 25 == 0) dirt->createCrashSlideEffectAt({100, 100}, 20, 0);
        if (i % 45 == 0) dirt->createCrumbleEffectAt({100, 100}, 1);
        bike->setAbsoluteSpeed(float(40 + i % 150));
        bike->updateAudio();
        bike->updateUndergroundSound();
        bike->postTick(1 / 60.0);
    };
    for (int i = 0; i < 120; ++i) frame(i);
    const uint64_t before = allocations();
#ifdef VM_COUNT_WITH_ASAN
    tCountAllocations = true;
#endif
    for (int i = 120; i < 720; ++i) frame(i);
#ifdef VM_COUNT_WITH_ASAN
    tCountAllocations = false;
#endif
    EXPECT_EQ(allocations() - before, 0u) << "allocations in 600 ticks";
    EXPECT_GT(dirt->activeCount(), 0);
    EXPECT_GT(smoke->activeCount(), 0);
}

}  // namespace
