/*
 * Lists the OpenAL sources of the sound engine that are playing at the moment of the call, one
 * line each with the sound's file name, gain, pitch and looping flag. The lines are sorted, so the
 * text does not depend on which source slot a sound used. The result is empty when there is no
 * engine or it is not functioning.
 */
#include "SoundDump.h"

#include <AL/al.h>

#include <algorithm>
#include <vector>

#include "FileIO.h"
#include "Log.h"
#include "SimpleAudioEngine.h"

std::string dumpPlayingSounds() {
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    CDSoundEngine* engine = audio ? audio->soundEngine() : nullptr;
    if (!engine || !engine->functioning()) return {};
    std::vector<std::string> lines;
    for (int i = 0; i < engine->sourceTotal(); ++i) {
        const ALuint source = engine->sourceIdAt(i);
        ALint state = 0, buffer = 0, looping = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Stopped, paused and idle sources are left out; only AL_PLAYING counts.
        if (state != AL_PLAYING) continue;
        alGetSourcei(source, AL_BUFFER, &buffer);
        alGetSourcei(source, AL_LOOPING, &looping);
        ALfloat gain = 0, pitch = 0;
        alGetSourcef(source, AL_GAIN, &gain);
        alGetSourcef(source, AL_PITCH, &pitch);
        std::string file = "?";
        if (CDBufferManager* buffers = audio->bufferManager())
            for (const auto& [name, soundId] : buffers->loadedBuffers())
                if (engine->alBufferForSound(soundId) == ALuint(buffer)) file = name;
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) file = file.substr(slash + 1);
        lines.push_back(stringWithFormat("%s gain=%.3f pitch=%.3f looping=%d", file.c_str(), double(gain),
                                         double(pitch), looping ? 1 : 0));
    }
    // Sorting whole lines orders them by file name first, then by gain and pitch.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

bool writePlayingSounds(const std::string& path) {
    std::string error;
    if (writeFileAtomically(path, dumpPlayingSounds(), &error)) return true;
    VMLog("velmoratrix: cannot write the sound list %s: %s", path.c_str(), error.c_str());
    return false;
}
