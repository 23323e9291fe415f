// bench/floor_process.cpp - the floor of bench/floor.h as a whole process, to set beside a whole
// `bermwise-cli calc` process timed in the same run:
//
//   floor_process [ELEMENTS STEPS]     (default 999 elements x 1000 steps)
#include <cstdio>
#include <cstdlib>

#include "bench/floor.h"

int main(int argc, char** argv) {
    const int elements = argc > 2 ? std::atoi(argv[1]) : 999;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (elements < 2 || steps < 1) {
        std::fputs("usage: floor_process [ELEMENTS STEPS]\n", stderr);
        return 2;
    }
    std::printf("%.17g\n", bermwise::bench::RunFloor(elements, steps));
    return 0;
}
