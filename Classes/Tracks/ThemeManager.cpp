/*
 * Builds the built-in themes from a fixed table on first use and serves them by name through one
 * shared manager, which the Singletons reset drops.
 */
#include "ThemeManager.h"

#include "Singletons.h"

namespace {
Ref<ThemeManager>& sharedManager() {
    static Ref<ThemeManager> manager;
    return manager;
}

struct ThemeRow {
    const char* name;
    const char* background;
    const char* smallPreview;
    const char* ambience;
    float ambienceVolume;
    bool hasFOV;
};

const ThemeRow kThemes[] = {
    {"Wood", "backgroundBlue.plist", "menuPackPreviewSmallBlue.png", "ambience_wind.mp3", 0.105f, true},
    {"Desert", "backgroundRed.plist", "menuPackPreviewSmallRed.png", "ambience_woods.mp3", 1.0f, false},
    {"Snow", "backgroundGreen.plist", "menuPackPreviewSmallGreen.png", "ambience_night.mp3", 0.08f, false},
    {"Ocean", "backgroundBlack.plist", "menuPackPreviewSmallYellow.png", "ambience_wind.mp3", 0.075f, false},
};
}  // namespace

ThemeManager* ThemeManager::Instance() {
    static bool registered = [] {
        // After a reset the stored manager is null, so the next Instance call builds a new manager
        // with fresh themes.
        Singletons::registerReset("ThemeManager", [] { sharedManager() = nullptr; });
        return true;
    }();
    (void)registered;
    Ref<ThemeManager>& manager = sharedManager();
    if (!manager) {
        manager = makeRef<ThemeManager>();
        manager->createThemes();
    }
    return manager.get();
}

void ThemeManager::createThemes() {
    // Appends one theme per row without clearing, so a second call duplicates every name and
    // themeWithName keeps returning the first copy.
    for (const ThemeRow& row : kThemes) {
        Ref<Theme> theme = makeRef<Theme>();
        theme->setName(row.name);
        theme->setBackgroundConfiguration(row.background);
        theme->setSmallTrackPreview(row.smallPreview);
        // Every theme gets the same locked and unlocked big pack previews; only the background,
        // small preview, ambience and field-of-view flag come from the row.
        theme->setBigPackPreviewLocked("menuPackPreviewLocked.png");
        theme->setBigPackPreviewUnlocked("menuPackPreviewUnlocked.png");
        theme->setAmbience(row.ambience);
        theme->setAmbienceVolume(row.ambienceVolume);
        theme->setHasFOV(row.hasFOV);
        _themes.push_back(theme);
    }
}

Theme* ThemeManager::themeWithName(const std::string& name) const {
    for (const Ref<Theme>& theme : _themes)
        if (theme->name() == name) return theme.get();
    return nullptr;
}
