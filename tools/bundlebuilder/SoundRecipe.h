#pragma once
// One sound's recipe as the generators read it, and what they render.

#include <string>
#include <vector>

#include "BundleBuilder.h"
#include "Synth.h"
#include "Value.h"

struct SoundRecipe {
    const Value& v;
    std::string file;

    double num(const char* key, double fallback) const {
        const Value& x = v[key];
        return x.isNumber() ? x.doubleValue() : fallback;
    }
    double need(const char* key) const {
        const Value& x = v[key];
        if (!x.isNumber()) throw BuildError(std::string("\"") + key + "\" must be a number");
        return x.doubleValue();
    }
    std::vector<double> list(const char* key, std::vector<double> fallback = {}) const {
        const Value& x = v[key];
        if (!x.isArray()) return fallback;
        std::vector<double> out;
        for (const Value& e : x.asArray()) {
            if (!e.isNumber()) throw BuildError(std::string("\"") + key + "\" must list numbers");
            out.push_back(e.doubleValue());
        }
        return out;
    }
    uint64_t seed() const { return uint64_t(num("seed", 1)); }
};

struct RenderedSound {
    std::vector<synth::Buffer> channels;  // one (mono) or two (stereo)
};

// The composed menu music and the theme ambiences (SoundsMusic.cpp).
RenderedSound renderSoundtrack(const SoundRecipe& r);
RenderedSound renderAmbience(const SoundRecipe& r);
