# Files held by another program while a batch runs, under Wine: a project an editor opened
# without sharing, a result file a spreadsheet shows, and a log that cannot be written. Each is
# reported as what it is ("ﾌｧｲﾙが他で使用中です。", not a malformed file or a full disk) and
# changes nothing. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<bermwise.exe>
#       -DHOLD=<hold_file.exe> -DEXAMPLES=<examples folder> -DWORK=<scratch> -P in_use_e2e.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
configure_file("${PROGRAM}" "${WORK}/bermwise.exe" COPYONLY)
configure_file("${EXAMPLES}/embankment.kvp" "${WORK}/site.kvp" COPYONLY)
file(WRITE "${WORK}/batch.txt" "iteration = 10\nallow = 0.05\nlevel = 3.0\nkvfile = site.kvp\n")
string(REPLACE "/" "\\" windows_work "Z:${WORK}")

function(run_batch)  # ARGN: hold_file.exe and the file it holds, or nothing
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" ${ARGN} "${WORK}/bermwise.exe" -c batch.txt
                    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    set(code "${code}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()
function(expect_log_line text)
    file(READ "${WORK}/bermwise.log" raw HEX)
    execute_process(COMMAND iconv -f CP932 -t UTF-8 "${WORK}/bermwise.log" OUTPUT_VARIABLE log)
    if(NOT log MATCHES "${text}")
        message(FATAL_ERROR "the log does not say ${text}:\n${log}")
    endif()
endfunction()

# The project held: in use, and the project as it was.
file(SHA256 "${WORK}/site.kvp" before)
run_batch("${HOLD}" "${windows_work}\\site.kvp")
if(NOT code EQUAL 0)
    message(FATAL_ERROR "bermwise.exe -c with the project held: exit ${code}\n${err}")
endif()
expect_log_line("    1   -1     0.000 ﾌｧｲﾙが他で使用中です。")
file(SHA256 "${WORK}/site.kvp" after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR "the held project was changed")
endif()

# The result file held (a run first makes it): in use, project and result file as they were.
run_batch()
expect_log_line("    1    0")
configure_file("${EXAMPLES}/embankment.kvp" "${WORK}/site.kvp" COPYONLY)
file(SHA256 "${WORK}/site.kvp" before)
file(SHA256 "${WORK}/site.csv" csv_before)
run_batch("${HOLD}" "${windows_work}\\site.csv")
expect_log_line("    1   -1     0.000 ﾌｧｲﾙが他で使用中です。")
file(SHA256 "${WORK}/site.kvp" after)
file(SHA256 "${WORK}/site.csv" csv_after)
if(NOT before STREQUAL after OR NOT csv_before STREQUAL csv_after)
    message(FATAL_ERROR "a run with its result file held changed the project or the result file")
endif()

# A read-only log: the run says so where the user can see it (here, without a desktop, on
# standard error) and that the log left is the previous run's.
execute_process(COMMAND "${WINE_RUN}" "${BUILD}" attrib +r "${windows_work}\\bermwise.log"
                OUTPUT_QUIET ERROR_QUIET)
run_batch()
if(code EQUAL 0)
    message(FATAL_ERROR "a batch whose log could not be written ended with 0")
endif()
if(NOT err MATCHES "ﾌｧｲﾙに書き込めません。" OR NOT err MATCHES "bermwise.log" OR
   NOT err MATCHES "残っているログは前回の計算のものです。")
    message(FATAL_ERROR "no message of the lost log:\n${err}")
endif()
execute_process(COMMAND "${WINE_RUN}" "${BUILD}" attrib -r "${windows_work}\\bermwise.log"
                OUTPUT_QUIET ERROR_QUIET)
