// seedgen: writes seed inputs for the fuzz targets that no content file holds
// yet. usage: seedgen KIND OUT-DIR
#include <cstdio>
#include <string>

#include "SeedGen.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: seedgen KIND OUT-DIR\n");
        return 2;
    }
    return seedgen::run(argv[1], argv[2]) ? 0 : 1;
}
