#pragma once
// The four built-in themes ("Wood", "Desert", "Snow", "Ocean"), found by name.

#include <string>
#include <vector>

#include "Ref.h"
#include "Theme.h"

class ThemeManager : public Object {
public:
    // The shared manager; the first call creates the themes.
    static ThemeManager* Instance();

    void createThemes();
    // The first theme of exactly that name (case matters), or null.
    Theme* themeWithName(const std::string& name) const;

    const std::vector<Ref<Theme>>& themes() const { return _themes; }
    void setThemes(std::vector<Ref<Theme>> themes) { _themes = std::move(themes); }

private:
    std::vector<Ref<Theme>> _themes;
};
