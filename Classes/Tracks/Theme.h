#pragma once
// The look and sound of a group of tracks: the layered background drawn
// behind the race, the preview images of pack and track selection and the
// ambience loop with its volume. Made by ThemeManager and never changed after.

#include <string>

#include "Ref.h"

class Theme : public Object {
public:
    const std::string& name() const { return _name; }
    void setName(const std::string& v) { _name = v; }
    const std::string& backgroundConfiguration() const { return _backgroundConfiguration; }
    void setBackgroundConfiguration(const std::string& v) { _backgroundConfiguration = v; }
    const std::string& smallTrackPreview() const { return _smallTrackPreview; }
    void setSmallTrackPreview(const std::string& v) { _smallTrackPreview = v; }
    const std::string& bigPackPreviewLocked() const { return _bigPackPreviewLocked; }
    void setBigPackPreviewLocked(const std::string& v) { _bigPackPreviewLocked = v; }
    const std::string& bigPackPreviewUnlocked() const { return _bigPackPreviewUnlocked; }
    void setBigPackPreviewUnlocked(const std::string& v) { _bigPackPreviewUnlocked = v; }
    bool hasFOV() const { return _hasFOV; }
    void setHasFOV(bool v) { _hasFOV = v; }
    const std::string& ambience() const { return _ambience; }
    void setAmbience(const std::string& v) { _ambience = v; }
    float ambienceVolume() const { return _ambienceVolume; }
    void setAmbienceVolume(float v) { _ambienceVolume = v; }

private:
    std::string _name;
    std::string _backgroundConfiguration;
    std::string _smallTrackPreview;
    std::string _bigPackPreviewLocked;
    std::string _bigPackPreviewUnlocked;
    bool _hasFOV = false;
    std::string _ambience;
    float _ambienceVolume = 0;
};
