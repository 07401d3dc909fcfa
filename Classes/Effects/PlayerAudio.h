#pragma once
// The rider's voice and bones: one-shot bone cracks and pain cries at a
// slightly random pitch, quieter for the menu's demo bikes.

#include "Ref.h"

class PlayerAudio : public Object {
public:
    static PlayerAudio* Instance();

    // Each returns the id of the source that plays, as the audio service does.
    int playBoneSound(bool quiet);
    int playPainSound(bool quiet, bool female);
};
