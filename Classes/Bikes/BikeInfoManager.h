#pragma once
// The bike table: the fifteen bikes in a fixed order and the selected bike,
// the one the next race builds. Its name survives restarts in the shared
// store under "SelectedBike", written by the screens that select a bike.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "BikeInfo.h"
#include "Ref.h"

class BikeInfoManager : public Object {
public:
    // The shared table; the first call publishes it and then builds the
    // bikes, which register themselves through this same call.
    static BikeInfoManager* Instance();

    // The fifteen bikes' names in table order, known without building the
    // table (or the store it reads).
    static std::vector<std::string> tableBikeNames();
    // Whether a bike of the table has the name, without regard to case.
    static bool isTableBikeName(const std::string& name);

    // Builds the fifteen bikes and chooses the selected bike.
    void initBikes();
    // Links the bike after the last added one, appends it and numbers it.
    void addBike(BikeInfo* bike);

    // The bike at that index, or null when out of range.
    BikeInfo* getBikeAt(int32_t index) const;
    int32_t getBikesCount() const { return int32_t(_bikes.size()); }
    // The first bike whose name matches without regard to case, or null.
    BikeInfo* getBikeWithName(const std::string& name) const;
    // The bike before the named one (null for the first); the first bike
    // when no bike has that name.
    BikeInfo* getPrevBikeWithName(const std::string& name) const;
    // The named bike's next bike unless there is none or it is the
    // customizeable bike, else the named bike; the first bike when no bike
    // has that name.
    BikeInfo* getNextBikeWithName(const std::string& name) const;

    void markUnlockBikes();
    // The first bike, in table order, unlocked now and not at the last mark.
    BikeInfo* getJustUnlockedBike() const;

    const std::vector<Ref<BikeInfo>>& bikes() const { return _bikes; }
    BikeInfo* selectedBike() const { return _selectedBike.get(); }
    // Does not store the name; the callers write "SelectedBike".
    void setSelectedBike(BikeInfo* bike) { _selectedBike = bike; }

    // Unlock tests in progress, so that "Bike" conditions leading back to a
    // bike under test end instead of recursing. Answers NO when the bike is
    // already under test (the cycle is logged once).
    bool beginUnlockTest(const BikeInfo* bike);
    void endUnlockTest(const BikeInfo* bike);

private:
    std::vector<Ref<BikeInfo>> _bikes;
    Ref<BikeInfo> _selectedBike;
    BikeInfo* _lastAddedBike = nullptr;
    std::vector<const BikeInfo*> _unlockTests;
    std::set<std::string> _cyclesLogged;
};
