/*
 * Lists the level keys a race level may set: the engine's table, extended with ten keys. Each key
 * pairs a name with its value kind and a setter that converts the Value and stores it on a
 * Landscape.
 */
#include "Landscape.h"


Ref<Landscape> Landscape::landscape() { return makeRef<Landscape>(); }

// Fields keep their initializers: star times 0, camera scale 0, and particle batch size 250.
Landscape::Landscape() = default;

const LandscapeParameterTable& Landscape::landscapeParameters() {
    using T = Landscape;
    using P = LandscapeParameterType;
    using Table = LandscapeParameterTable;
    // The static is built once, on the first call, and shared by every Landscape; its first
    // argument chains the engine's own keys ahead of these.
    static const Table table(
        &GameEngineLandscape::landscapeParameters(),
        {
            {"seconds1Stars", P::Float, Table::setter<T>([](T& l, const Value& v) { l.setSeconds1Stars(v.floatValue()); })},
            {"seconds2Stars", P::Float, Table::setter<T>([](T& l, const Value& v) { l.setSeconds2Stars(v.floatValue()); })},
            {"seconds3Stars", P::Float, Table::setter<T>([](T& l, const Value& v) { l.setSeconds3Stars(v.floatValue()); })},
            {"userData", P::Integer, Table::setter<T>([](T& l, const Value& v) { l.setUserData(int32_t(v.intValue())); })},
            {"particleBatchSize", P::Integer, Table::setter<T>([](T& l, const Value& v) { l.setParticleBatchSize(int32_t(v.intValue())); })},
            {"particle1", P::String, Table::setter<T>([](T& l, const Value& v) { l.setParticle1(v.asString()); })},
            {"particle2", P::String, Table::setter<T>([](T& l, const Value& v) { l.setParticle2(v.asString()); })},
            {"particle3", P::String, Table::setter<T>([](T& l, const Value& v) { l.setParticle3(v.asString()); })},
            {"dirtRock", P::String, Table::setter<T>([](T& l, const Value& v) { l.setDirtRock(v.asString()); })},
            {"cameraStartScale", P::Float, Table::setter<T>([](T& l, const Value& v) { l.setCameraStartScale(v.floatValue()); })},
        });
    return table;
}
