#pragma once
// Opens web addresses in the desktop's browser: `xdg-open` started directly
// (no shell), for http and https addresses only. The environment variable
// VELMORATRIX_URL_OPENER names another program to start in its place (tests
// use a recorder); it gets the address as its one argument.

#include <cstddef>
#include <string>

namespace URLOpener {

// Longer addresses are refused.
constexpr size_t kMaxAddressBytes = 2048;

// Whether the address is one this opener passes on: "http://" or
// "https://" (any case) followed by at least one character, at most 2 KiB,
// and no control characters.
bool isOpenableAddress(const std::string& url);

// Starts the opener with the address; false when the address is refused or
// the program cannot be started. Does not wait for the program.
bool open(const std::string& url);

}  // namespace URLOpener
