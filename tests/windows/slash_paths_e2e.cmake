# Projects named with "/" in a batch, under Wine and beside the Linux program: Windows opens such
# paths as with "\", so the definitions file beside the project must be read and the result file
# must be named after the project in its own folder, as on Linux. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<bermwise.exe>
#       -DLINUX_PROGRAM=<bermwise> -DEXAMPLES=<examples folder> -DWORK=<scratch> -P slash_paths_e2e.cmake

include("${CMAKE_CURRENT_LIST_DIR}/beside_linux.cmake")
file(REMOVE_RECURSE "${WORK}")
foreach(side windows linux)
    set(dir "${WORK}/${side}")
    file(MAKE_DIRECTORY "${dir}/sw" "${dir}/v1.2")
    configure_file("${EXAMPLES}/embankment.kvp" "${dir}/sw/p.kvp" COPYONLY)
    configure_file("${EXAMPLES}/embankment.kvp" "${dir}/v1.2/site.kvp" COPYONLY)
    # A definitions file whose block is never closed cannot be read: a run that finds it ends
    # with the general error, one that overlooks it calculates normally.
    file(WRITE "${dir}/sw/zizyucons.def" "MATERIAL\n")
    file(WRITE "${dir}/batch.txt"
         "iteration = 10\nallow = 0.05\nlevel = 3.0\nkvfile = sw/p.kvp\n"
         "level = 3.0\nkvfile = v1.2/site.kvp\n")
endforeach()
run_both_batches()

expect_same_files(bermwise.log sw/p.kvp v1.2/site.kvp v1.2/site.csv)
if(EXISTS "${WORK}/windows/v1.csv")
    message(FATAL_ERROR "the result file was named after the folder: v1.csv")
endif()
# The first entry found the definitions file and failed on it; the second calculated.
file(READ "${WORK}/linux/bermwise.log" log)
if(NOT log MATCHES "\n    1   -1")
    message(FATAL_ERROR "the entry beside the definitions file did not fail on it:\n${log}")
endif()
