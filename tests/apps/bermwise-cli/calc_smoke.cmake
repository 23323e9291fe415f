# The real bermwise-cli program on real files: check and calc of the example project, the result
# file beside it, the project written back only with --write, and a project that fails its
# checks. Called as:
# cmake -DCLI=<program> -DEXAMPLE=<embankment.kvp> -DWORK=<scratch folder> -P calc_smoke.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(EXPECT_RUN_PROGRAM "${CLI}")
set(EXPECT_RUN_STREAM OUTPUT)
include("${CMAKE_CURRENT_LIST_DIR}/../../support/expect_run.cmake")
program_path(work "${WORK}/")  # the scratch folder as the program names it

configure_file("${EXAMPLE}" "${WORK}/site.kvp" COPYONLY)
file(SHA256 "${WORK}/site.kvp" original)

expect_run(0 "^code 0: 正常終了しました。\n$" check "${work}site.kvp")
expect_run(0 "^EngineError=0 SurfaceLevel=[-0-9.e]+\n$" calc "${work}site.kvp")
if(NOT EXISTS "${WORK}/site.csv")
    message(FATAL_ERROR "calc wrote no site.csv beside the project")
endif()
file(READ "${WORK}/site.csv" head LIMIT 10 HEX)
if(NOT head STREQUAL "4b564353563130230d0a")
    message(FATAL_ERROR "site.csv does not start with the tag line: ${head}")
endif()
file(SHA256 "${WORK}/site.kvp" after)
if(NOT after STREQUAL original)
    message(FATAL_ERROR "calc without --write changed the project")
endif()

expect_run(0 "^EngineError=0 " calc "${work}site.kvp" --csv "${work}other.csv" --write)
if(NOT EXISTS "${WORK}/other.csv")
    message(FATAL_ERROR "calc --csv wrote no other.csv")
endif()
file(STRINGS "${WORK}/site.kvp" result REGEX "^\\[RESULT\\]")
if(NOT result)
    message(FATAL_ERROR "calc --write left no [RESULT] section")
endif()

# A project that fails its checks: the code, its message, exit 1, the file as it was.
file(READ "${WORK}/site.kvp" text)
string(REPLACE "gw=9.800" "gw=0.000" text "${text}")
file(WRITE "${WORK}/bad.kvp" "${text}")
file(SHA256 "${WORK}/bad.kvp" bad)
expect_run(1 "^code 7001: " check "${work}bad.kvp")
expect_run(1 "^EngineError=7001 SurfaceLevel=[-0-9.e]+\n" calc "${work}bad.kvp" --write)
file(SHA256 "${WORK}/bad.kvp" badAfter)
if(NOT badAfter STREQUAL bad)
    message(FATAL_ERROR "a failed calculation changed its project")
endif()
file(REMOVE_RECURSE "${WORK}")
