# bermwise.exe -c on the example under Wine, beside the Linux program doing the same: the log
# written beside each program and the corrected project must be the same bytes. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<bermwise.exe>
#       -DLINUX_PROGRAM=<bermwise> -DEXAMPLES=<examples folder> -DWORK=<scratch> -P batch_e2e.cmake

include("${CMAKE_CURRENT_LIST_DIR}/beside_linux.cmake")
file(REMOVE_RECURSE "${WORK}")
foreach(side windows linux)
    file(MAKE_DIRECTORY "${WORK}/${side}")
    configure_file("${EXAMPLES}/embankment.kvp" "${WORK}/${side}/embankment.kvp" COPYONLY)
    configure_file("${EXAMPLES}/batch.txt" "${WORK}/${side}/batch.txt" COPYONLY)
endforeach()
run_both_batches()
expect_same_files(bermwise.log embankment.kvp)
# The example must have been corrected (a run that did nothing would match as well).
file(SHA256 "${EXAMPLES}/embankment.kvp" before)
file(SHA256 "${WORK}/windows/embankment.kvp" after)
if(before STREQUAL after)
    message(FATAL_ERROR "the batch left the example project as it was")
endif()
file(READ "${WORK}/windows/bermwise.log" log HEX)
if(NOT log MATCHES "0d0a$")
    message(FATAL_ERROR "the log does not end in CR LF")
endif()
