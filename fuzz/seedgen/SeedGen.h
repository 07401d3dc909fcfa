#pragma once
#include <string>
namespace seedgen {
// Writes the seeds of one kind into the folder; false for an unknown kind or a
// failed write.
bool run(const std::string& kind, const std::string& outDir);
// Ghost files ("ghostfile") or single ghost records ("ghostrecord").
bool ghosts(const std::string& outDir, const std::string& kind);
// Live-race and local-network inputs ("livepacket", "liveframe", "lanbeacon",
// "landatagram").
bool live(const std::string& outDir, const std::string& kind);
}  // namespace seedgen
