/*
 * Builds the bike table from fourteen constant rows plus one customizeable bike, keeps it as a
 * lazily created shared instance, and answers lookups by index and by name. Instance creates the
 * manager and then calls initBikes, which makes each bike through BikeInfo::bikeInfoWithName; that
 * call re-enters Instance and addBike to append and link the bike. applyRow then fills in the
 * row's values. The special bike comes last and derives its values through update, and after that
 * the selected bike is chosen from the stored name. Unlock tests in progress are kept as a stack
 * so that recursive checks end, and each cycle is logged once.
 */
#include "BikeInfoManager.h"

#include <algorithm>
#include <iterator>

#include "GameEngineStorage.h"
#include "Log.h"
#include "Singletons.h"

namespace {
// The Ref sits in a function-local static so the registered reset hook can clear it. The next
// Instance call then builds a fresh table.
Ref<BikeInfoManager>& sharedManager() {
    static Ref<BikeInfoManager> manager;
    return manager;
}

// Case folding covers ASCII letters only; other bytes must match exactly. The size test comes
// first because three-iterator std::equal reads as many characters from b as a has. Example: "dirt
// bike" matches "Dirt Bike".
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The fourteen regular bikes, one row per bike in table order.
struct BikeRow {
    // identity
    const char* name;
    // Aggregate initialization fills these fields by position, so reordering or inserting a field
    // shifts every value in kBikes. Each row lists its values in exactly this field order.
    const char* model;
    const char* previewImage;
    const char* infoText1;
    const char* infoText2;
    const char* achievementSuffix;  // nullptr: no achievement
    // engine
    float maxTorque, motorSpeed, speedToStartTorqueReduction, speedWithNoTorque, maxOverallSpeed;
    float uphillPowerPercent, additionalStartForce, additionalStartForceMaxSpeed;
    // handling
    float agility, brakeStrength, wheelFriction, springStiffnessPercent, airBrakePercent, breakStrengthPercent;
    bool automaticWheelie;
    // speed limits and ground brake
    int32_t groundBrakeMethode;
    float groundBrakeFactor, groundBrakeFactorDownhill, airSpeedIncAllowedPercent, groundSpeedIncAllowedPercent;
    // sounds
    const char* audioIdle;
    const char* audioEngine;
    float idlePitch, idleGain, enginePitchMin, enginePitchMax, engineGain;
    // exhaust, start and special flags
    float emitterAngleDFromCenter, emitterDistanceFromCenter, emitterAngleOffset;
    int32_t spawnYOffset;
    float rearForkAngleOffset;
    // Six flags in this order; in the Kids row only neverBreak is true, and in the Rocket Bike row
    // only isRocket is true.
    bool removeWheelRopeJoints, makeLowerLegSensor, neverBreak, isFemale, isRocket, isFuture;
};

// clang-format off
const BikeRow kBikes[] = {
    {"Dirt Bike", "mcDirt", "bikePreviewDirt.png", "The allrounder", "250ccm, 55hp", nullptr,
     1350, 110, 50, 80, 100, 175, 4000, 50,
     1, 0.5f, 0.7f, 80, 150, 69.5f, false,
     2, 0.99225f, 0.99355f, 55, 40,
     "softIdle.wav", "motor.wav", 1.1f, 1, 0.85f, 1.2f, 1,
     -12, 22, -12, 0, 0, true, false, false, false, false, false},
    {"Girls Bike", "mcDirt", "bikePreviewGirl.png", "Girls just wanna", "have fun", "GirlsBike",
     1350, 110, 50, 80, 100, 175, 4000, 50,
     1, 0.5f, 0.7f, 80, 150, 71, false,
     2, 0.99225f, 0.99355f, 55, 40,
     "softIdle.wav", "motor.wav", 1.1f, 1, 0.85f, 1.2f, 1,
     -12, 22, -12, 0, 0, true, false, false, true, false, false},
    {"Experior", "mcExperior", "bikePreviewExperior.png", "Improved Dirt Bike", "Wheelie maker", "Experior",
     1425, 112.5f, 51.5f, 82.5f, 103.5f, 187.5f, 4500, 50,
     1.025f, 0.525f, 0.705f, 80, 150, 72.5f, true,
     2, 0.9922575f, 0.9935575f, 55.75f, 40.75f,
     "motor125ccmIdle.wav", "motor125ccm.wav", 1, 1.2f, 1, 1.5f, 0.8f,
     -10, 22, 0, 0, 0, true, false, false, false, false, false},
    {"The Flash", "mcTheFlash", "bikePreviewTheFlash.png", "Insane acceleration", "Professional class", "Flash",
     5000, 108.5f, 45.5f, 75.5f, 98.5f, 187.5f, 6750, 50,
     0.85f, 0.515f, 0.705f, 75, 132.5f, 72.5f, false,
     2, 0.9922575f, 0.993525f, 57.75f, 42.75f,
     "motor125ccmIdle.wav", "motor125ccm.wav", 0.9f, 1.2f, 0.85f, 1.3f, 0.8f,
     -14, 21, -3, 0, 0, true, false, false, false, false, false},
    {"Old Garry", "mcGarry", "bikePreviewGarry.png", "Extremely solid", "1968 Championship racer", "OldGarry",
     1500, 111, 45.5f, 75.5f, 97.5f, 187.5f, 2750, 50,
     0.75f, 0.515f, 0.705f, 90, 152.5f, 97.5f, false,
     2, 0.9922575f, 0.993525f, 57.75f, 42.75f,
     "softIdle.wav", "vintage2.wav", 1, 0.8f, 0.9f, 1.45f, 1,
     -14, 24, -5, 0, 0, true, false, false, false, false, false},
    {"White Fox", "mcWhiteFox", "bikePreviewWhiteFox.png", "Awesome brakes", "Great allrounder", "WhiteFox",
     1450, 112, 55, 87.5f, 102.5f, 255, 4250, 45,
     1.15f, 0.925f, 0.815f, 75, 150, 72, false,
     2, 0.9922575f, 0.993525f, 57.55f, 42.75f,
     "motorIdle002.wav", "motor.wav", 1.5f, 0.8f, 1.1f, 1.6f, 1.2f,
     -14, 24, -5, 0, 0, true, false, false, false, false, false},
    {"Rally Master", "mcRally", "bikePreviewRally.png", "Amazing agility", "Stunt master", "RallyMaster",
     1350, 110, 50, 80, 100, 185, 4300, 50,
     2, 0.5f, 0.7f, 80, 148, 71, false,
     1, 0.99225f, 0.99355f, 56, 40,
     "softIdle.wav", "motor2.wav", 1.3f, 1, 1, 1.5f, 0.7f,
     -14, 22, -16, 0, 0, true, false, false, false, false, false},
    {"Quad", "mcQuad", "bikePreviewQuad.png", "4x4", "Jumps super far", "Quad",
     1350, 110, 50, 80, 100, 200, 5925, 45,
     0.8f, 0.6f, 0.7f, 70, 80, 78, false,
     2, 0.99225f, 0.99355f, 65, 40,
     "softIdle.wav", "quad2000x.wav", 1, 0.7f, 1.1f, 1.6f, 0.7f,
     -1.5f, 31, -1, 15, 0, false, false, false, false, false, false},
    {"Skull Rider", "mcSkull", "bikePreviewSkull.png", "Pure uphill power", "Hammered in hell", "SkullRider",
     1350, 110, 50, 80, 100, 300, 5100, 100,
     0.7f, 0.675f, 0.7f, 80, 150, 69.5f, false,
     0, 0.99225f, 0.99355f, 55, 40,
     "harley_idle.wav", "harley_loop.wav", 1, 0.7f, 1, 1.6f, 0.7f,
     48, 20, -24, 10, 0, true, true, false, false, false, false},
    {"Future Bike", "mcFuture", "bikePreviewFuture.png", "Year 2125 technology", "Nuclear powered", "FutureBike",
     1750, 300, 60, 95, 105, 185, 5000, 55,
     1, 0.525f, 0.7f, 67, 150, 85.5f, false,
     2, 0.99225f, 0.99355f, 10, 42.5f,
     "futureIdle03.wav", "futureBikeMotor.wav", 1.5f, 0.7f, 1, 1.5f, 0.95f,
     -12, 22, -8, 15, -6, true, true, false, false, false, true},
    {"The Tank", "mcTank", "bikePreviewTank.png", "German EN 10027-1 steel", "Nearly indestructible", "Tank",
     1350, 105, 50, 77, 100, 167, 1725, 52.5f,
     0.7f, 0.515f, 0.7f, 70, 110, 160, false,
     2, 0.99225f, 0.99355f, 55, 40,
     "tankIdle.wav", "tank7.wav", 1.15f, 0.875f, 1.2f, 1.75f, 0.5f,
     -10, 23, 5, 0, 0, true, false, false, false, false, false},
    {"Super Bike", "mcSuper", "bikePreviewSuperbike.png", "High speed monster", "Unbelievable 1000ccm", "SuperBike",
     3000, 152.5f, 80, 100, 125, 230, 8900, 75,
     0.85f, 0.425f, 0.715f, 70, 157.5f, 75, true,
     1, 0.99225f, 0.99355f, 49, 57.5f,
     "speedbike_idle1.wav", "engineSpeed.wav", 1, 0.8f, 0.6f, 1.2f, 1.4f,
     -7, 22, -12, 15, -8, true, false, false, false, false, false},
    {"Rocket Bike", "mcRocket", "bikePreviewRocket.png", "An F18 turbine", "Experience Super Sonic", "RocketBike",
     1335, 108, 50, 80, 100, 165, 3900, 50,
     0.95f, 0.5f, 0.7f, 80, 150, 69.5f, false,
     2, 0.99225f, 0.99355f, 55, 40,
     "softIdle.wav", "rocketIdle04.wav", 1.15f, 0.625f, 1, 1.5f, 0.7f,
     -5, 30, -2, 15, -6, true, false, false, false, true, false},
    {"Kids", "mcKids", "bikePreviewKids.png", "Indestructible", "Doesn't break", "Kids",
     1350, 110, 50, 80, 100, 175, 4100, 50,
     1.15f, 0.5f, 0.7f, 72, 150, 69.5f, false,
     2, 0.99225f, 0.99355f, 55, 40,
     "motor125ccmIdle.wav", "motor.wav", 1, 1, 0.85f, 1.2f, 1,
     -17, 18, -8, 15, -7, true, false, true, false, false, false},
};
// clang-format on

constexpr const char* kAchievementPrefix = "com.vlq.Velmoratrix.Unlock";
// tableBikeNames appends this name after the rows, and initBikes gives it to the customizeable
// bike.
constexpr const char* kSpecialBikeName = "Special Bike";
// This bike gets no unlock slots, and it is the selected name when the store holds none.
constexpr const char* kDefaultBikeName = "Dirt Bike";

// Copies every row field except the name, which bikeInfoWithName already set. The frame images are
// not in the row, so they keep their defaults unless set afterwards.
void applyRow(BikeInfo& bike, const BikeRow& row) {
    bike.setModel(row.model);
    bike.setPreviewImage(row.previewImage);
    bike.setInfoText1(row.infoText1);
    bike.setInfoText2(row.infoText2);
    // A null suffix leaves the achievement empty. Otherwise the prefix and suffix are joined; for
    // example, the suffix "Flash" is appended to the prefix.
    if (row.achievementSuffix) bike.setAchievement(std::string(kAchievementPrefix) + row.achievementSuffix);
    bike.setMaxTorque(row.maxTorque);
    bike.setMotorSpeed(row.motorSpeed);
    bike.setSpeedToStartTorqueReduction(row.speedToStartTorqueReduction);
    bike.setSpeedWithNoTorque(row.speedWithNoTorque);
    bike.setMaxOverallSpeed(row.maxOverallSpeed);
    bike.setUphillPowerPercent(row.uphillPowerPercent);
    bike.setAdditionalStartForce(row.additionalStartForce);
    bike.setAdditionalStartForceMaxSpeed(row.additionalStartForceMaxSpeed);
    bike.setAgility(row.agility);
    bike.setBrakeStrength(row.brakeStrength);
    bike.setWheelFriction(row.wheelFriction);
    bike.setSpringStiffnessPercent(row.springStiffnessPercent);
    bike.setAirBrakePercent(row.airBrakePercent);
    bike.setBreakStrengthPercent(row.breakStrengthPercent);
    bike.setAutomaticWheelie(row.automaticWheelie);
    bike.setGroundBrakeMethode(row.groundBrakeMethode);
    bike.setGroundBrakeFactor(row.groundBrakeFactor);
    bike.setGroundBrakeFactorDownhill(row.groundBrakeFactorDownhill);
    bike.setAirSpeedIncAllowedPercent(row.airSpeedIncAllowedPercent);
    bike.setGroundSpeedIncAllowedPercent(row.groundSpeedIncAllowedPercent);
    bike.setAudioIdle(row.audioIdle);
    bike.setAudioEngine(row.audioEngine);
    bike.setIdlePitch(row.idlePitch);
    bike.setIdleGain(row.idleGain);
    bike.setEnginePitchMin(row.enginePitchMin);
    bike.setEnginePitchMax(row.enginePitchMax);
    bike.setEngineGain(row.engineGain);
    bike.setEmitterAngleDFromCenter(row.emitterAngleDFromCenter);
    bike.setEmitterDistanceFromCenter(row.emitterDistanceFromCenter);
    bike.setEmitterAngleOffset(row.emitterAngleOffset);
    bike.setSpawnYOffset(row.spawnYOffset);
    bike.setRearForkAngleOffset(row.rearForkAngleOffset);
    bike.setRemoveWheelRopeJoints(row.removeWheelRopeJoints);
    bike.setMakeLowerLegSensor(row.makeLowerLegSensor);
    bike.setNeverBreak(row.neverBreak);
    bike.setIsFemale(row.isFemale);
    bike.setIsRocket(row.isRocket);
    bike.setIsFuture(row.isFuture);
}
}  // namespace

BikeInfoManager* BikeInfoManager::Instance() {
    // The lambda runs once, on the first call, so the reset hook is registered once. That hook
    // drops the shared Ref, and the next Instance call rebuilds the table.
    static bool registered = [] {
        Singletons::registerReset("BikeInfoManager", [] { sharedManager() = nullptr; });
        return true;
    }();
    (void)registered;
    Ref<BikeInfoManager>& manager = sharedManager();
    if (!manager) {
        // The manager is published before initBikes runs. The bikes call Instance while they are
        // built, and this ordering makes them find this manager instead of creating another one.
        manager = makeRef<BikeInfoManager>();
        manager->initBikes();
    }
    return manager.get();
}

// Built only from kBikes, so it needs no manager and no store. The special name goes last,
// matching the order initBikes adds bikes.
std::vector<std::string> BikeInfoManager::tableBikeNames() {
    std::vector<std::string> names;
    for (const BikeRow& row : kBikes) names.emplace_back(row.name);
    names.emplace_back(kSpecialBikeName);
    return names;
}

// Rebuilds the fifteen names on every call and compares them linearly.
bool BikeInfoManager::isTableBikeName(const std::string& name) {
    for (const std::string& bike : tableBikeNames())
        if (sameNameIgnoringCase(bike, name)) return true;
    return false;
}

// Bikes get their index from the order they are added in, so rows are built first and the special
// bike last.
void BikeInfoManager::initBikes() {
    for (const BikeRow& row : kBikes) {
        Ref<BikeInfo> bike = BikeInfo::bikeInfoWithName(row.name);
        applyRow(*bike, row);
        // The row has no frame fields, so this bike's own head and body frames are set here.
        if (std::string(row.name) == "Girls Bike") {
            bike->setFrameHead("headGirl.png");
            bike->setFrameBody("frameGirl.png");
        }
        // The default bike's slots stay null, so each of its conditions counts as met. Every other
        // bike gets three conditions keyed by its name with keys 0, 1 and 2.
        if (std::string(row.name) != kDefaultBikeName) {
            bike->setUnlock1(PackUnlock::unlockWithKey(row.name, 0));
            bike->setUnlock2(PackUnlock::unlockWithKey(row.name, 1));
            bike->setUnlock3(PackUnlock::unlockWithKey(row.name, 2));
        }
    }

    Ref<BikeInfo> special = BikeInfo::bikeInfoWithName(kSpecialBikeName);
    special->setAchievement(std::string(kAchievementPrefix) + "Special");
    special->setCustomizeable(true);
    // At this point the special bike is already in the table. A stored base name of "Special Bike"
    // therefore finds the special bike itself, and update falls back to the bike at index 0.
    special->update();

    const std::string selected =
        *GameEngineStorage::Instance()->getStringValueForKey("SelectedBike", std::string(kDefaultBikeName));
    BikeInfo* bike = getBikeWithName(selected);
    // An unknown stored name falls back to index 0. Names match without regard to case, so "dirt
    // bike" selects the Dirt Bike.
    _selectedBike = bike ? bike : getBikeAt(0);
}

// The first bike's prev link is null, and each later bike is linked after the previous one. The
// index equals the position in the table: 0 for the Dirt Bike and 14 for the Special Bike.
void BikeInfoManager::addBike(BikeInfo* bike) {
    if (_lastAddedBike) _lastAddedBike->setNextBike(bike);
    bike->setPrevBike(_lastAddedBike);
    _bikes.push_back(bike);
    bike->setIndex(int32_t(_bikes.size()) - 1);
    _lastAddedBike = bike;
}

BikeInfo* BikeInfoManager::getBikeAt(int32_t index) const {
    // The unsigned cast also rejects negative indexes: -1 becomes a huge value and fails the test.
    if (uint32_t(index) >= _bikes.size()) return nullptr;
    return _bikes[size_t(index)].get();
}

BikeInfo* BikeInfoManager::getBikeWithName(const std::string& name) const {
    for (const Ref<BikeInfo>& bike : _bikes)
        if (sameNameIgnoringCase(bike->name(), name)) return bike.get();
    return nullptr;
}

BikeInfo* BikeInfoManager::getPrevBikeWithName(const std::string& name) const {
    BikeInfo* bike = getBikeWithName(name);
    if (!bike) return getBikeAt(0);
    // The first bike has no previous bike, so asking for the one before the Dirt Bike gives null.
    return bike->prevBike();
}

BikeInfo* BikeInfoManager::getNextBikeWithName(const std::string& name) const {
    BikeInfo* bike = getBikeWithName(name);
    if (!bike) return getBikeAt(0);
    BikeInfo* next = bike->nextBike();
    // The navigation never steps onto the special bike. From Kids (index 13) the next bike is
    // customizeable, so Kids is returned; from the Special Bike the next link is null, so it
    // returns itself.
    return next && !next->customizeable() ? next : bike;
}

void BikeInfoManager::markUnlockBikes() {
    // Takes a snapshot of each bike's current unlock state, which getJustUnlockedBike compares
    // against later.
    for (const Ref<BikeInfo>& bike : _bikes) bike->setWasUnlocked(bike->isUnlocked());
}

BikeInfo* BikeInfoManager::getJustUnlockedBike() const {
    for (const Ref<BikeInfo>& bike : _bikes)
        if (!bike->wasUnlocked() && bike->isUnlocked()) return bike.get();
    return nullptr;
}

bool BikeInfoManager::beginUnlockTest(const BikeInfo* bike) {
    // _unlockTests acts as a stack of bikes under test, searched linearly. A bike not yet on it is
    // pushed, and the test may go on.
    auto found = std::find(_unlockTests.begin(), _unlockTests.end(), bike);
    if (found == _unlockTests.end()) {
        _unlockTests.push_back(bike);
        return true;
    }
    // The bikes from the first test of this one to the latest form the cycle;
    // it is logged once, whichever of them the test started from.
    std::vector<std::string> names;
    // Example: with tests [A, B, C] and A tested again, names is A, B, C and the path reads "A ->
    // B -> C -> A".
    for (auto it = found; it != _unlockTests.end(); ++it) names.push_back((*it)->name());
    std::string path;
    for (const std::string& name : names) path += name + " -> ";
    path += bike->name();
    // Sorting makes the key independent of where the cycle was entered. Tests entered at B give B,
    // C, A, which produces the same key "A\nB\nC\n".
    std::sort(names.begin(), names.end());
    std::string key;
    for (const std::string& name : names) key += name + "\n";
    // insert reports true only when the key is new, so each distinct cycle is logged once for the
    // manager's lifetime.
    if (_cyclesLogged.insert(key).second)
        VMLog("BikeInfo: the unlock conditions lead in a circle (%s); they are not met", path.c_str());
    return false;
}

void BikeInfoManager::endUnlockTest(const BikeInfo* bike) {
    // Removes the first entry for the bike and does nothing when the bike is absent.
    auto found = std::find(_unlockTests.begin(), _unlockTests.end(), bike);
    if (found != _unlockTests.end()) _unlockTests.erase(found);
}
