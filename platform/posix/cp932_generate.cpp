// platform/posix/cp932_generate.cpp - writes platform/posix/cp932_tables.inc from the system's
// converter. Run it again only when the tables are to follow another converter:
//
//   build/release/platform/cp932_generate > platform/posix/cp932_tables.inc
#include <exception>
#include <iostream>

#include "platform/posix/cp932_system.h"

int main() {
    try {
        bermwise::platform::posix::WriteCp932Source(bermwise::platform::posix::ReadSystemCp932(),
                                                    std::cout);
        return std::cout.good() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "cp932_generate: " << e.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "cp932_generate: unexpected failure\n";
        return 1;
    }
}
