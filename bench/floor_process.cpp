// bench/floor_process.cpp - the floor of bench/floor.h as a whole process, 999 elements x 1000
// steps, to set beside a whole `bermwise-cli calc` process timed in the same run.
#include <cstdio>

#include "bench/floor.h"

int main() {
    std::printf("%.17g\n", bermwise::bench::RunFloor(999, 1000));
    return 0;
}
