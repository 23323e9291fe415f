# Warnings every target of ours is built with; errors when BERMWISE_WERROR is on (CI presets).
add_library(bermwise_warnings INTERFACE)
target_compile_options(bermwise_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    $<$<BOOL:${BERMWISE_WERROR}>:-Werror>)

# bermwise_add_library(NAME SOURCES... [LINKS ...]): one static library of one layer folder.
function(bermwise_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE bermwise_warnings ${ARG_LINKS})
    if(ARG_PUBLIC_LINKS)
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS})
    endif()
endfunction()

# bermwise_add_test(NAME SOURCES... LINKS ... [LABELS ...]): a GoogleTest program run by CTest.
# Cross builds have no installed GoogleTest: tests/CMakeLists.txt builds it from Debian's
# sources, with the same target names. Under Wine every test program carries the label windows
# alone: the listed tests keep only the first label of a list.
function(bermwise_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
    if(NOT TARGET GTest::gtest)
        find_package(GTest REQUIRED)
    endif()
    if(WIN32)
        set(ARG_LABELS windows)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE bermwise_warnings ${ARG_LINKS} GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    # The tests find their fixtures through this path, wherever the build folder is.
    target_compile_definitions(${name} PRIVATE
        BERMWISE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    include(GoogleTest)
    # Under Wine the listing is done when the tests run, not after every link.
    if(CMAKE_CROSSCOMPILING)
        set(discovery DISCOVERY_MODE PRE_TEST)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${discovery}
                         PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# bermwise_add_bench(NAME SOURCES... LINKS ...): a Google Benchmark program (not run by CTest).
function(bermwise_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE bermwise_warnings ${ARG_LINKS} benchmark::benchmark)
endfunction()

# bermwise_windows_program(TARGET [GUI]): one of our Windows programs: wmain/wWinMain with UTF-16
# arguments, and for GUI programs no console window of its own.
function(bermwise_windows_program target)
    cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
    target_link_options(${target} PRIVATE -municode $<$<BOOL:${ARG_GUI}>:-mwindows>)
endfunction()
