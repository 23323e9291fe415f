# A batch whose project lies deeper than the system's 260-character path limit, under Wine and
# beside the Linux program: the project, its result file and the log must be the same bytes.
# Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<bermwise.exe>
#       -DLINUX_PROGRAM=<bermwise> -DEXAMPLES=<examples folder> -DWORK=<scratch> -P long_paths_e2e.cmake

include("${CMAKE_CURRENT_LIST_DIR}/beside_linux.cmake")
file(REMOVE_RECURSE "${WORK}")
set(deep "")
foreach(part RANGE 1 6)
    string(APPEND deep "folder-${part}-of-a-project-tree-on-a-shared-drive-with-long-names/")
endforeach()
string(APPEND deep "embankment.kvp")
foreach(side windows linux)
    configure_file("${EXAMPLES}/embankment.kvp" "${WORK}/${side}/${deep}" COPYONLY)
    file(WRITE "${WORK}/${side}/batch.txt"
         "iteration = 10\nallow = 0.05\nlevel = 3.0\nkvfile = ${deep}\n")
endforeach()
string(LENGTH "Z:${WORK}/windows/${deep}" length)
if(length LESS 300)
    message(FATAL_ERROR "the project path is only ${length} characters long")
endif()
run_both_batches()
string(REPLACE "embankment.kvp" "embankment.csv" csv "${deep}")
expect_same_files(bermwise.log "${deep}" "${csv}")
file(READ "${WORK}/linux/bermwise.log" log)
if(NOT log MATCHES "\n    1    0")
    message(FATAL_ERROR "the deep project did not converge:\n${log}")
endif()
file(SHA256 "${EXAMPLES}/embankment.kvp" before)
file(SHA256 "${WORK}/windows/${deep}" after)
if(before STREQUAL after)
    message(FATAL_ERROR "the deep project was not corrected")
endif()
