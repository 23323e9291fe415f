# expect_run(expected_code pattern args...): runs the program under test with args and fails the
# script when its exit code differs or the watched stream does not match pattern. The calling
# script sets EXPECT_RUN_PROGRAM, EXPECT_RUN_STREAM (OUTPUT for standard output, ERROR for
# standard error) and, when the program must run in a folder, EXPECT_RUN_FOLDER.
function(expect_run expected_code pattern)
    get_filename_component(name "${EXPECT_RUN_PROGRAM}" NAME)
    set(folder_option)
    if(EXPECT_RUN_FOLDER)
        set(folder_option WORKING_DIRECTORY "${EXPECT_RUN_FOLDER}")
    endif()
    execute_process(COMMAND "${EXPECT_RUN_PROGRAM}" ${ARGN} ${folder_option}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL expected_code)
        message(FATAL_ERROR "${name} ${ARGN}: exit ${code}, expected ${expected_code}\n${out}${err}")
    endif()
    if(EXPECT_RUN_STREAM STREQUAL "OUTPUT")
        set(watched "${out}")
        set(stream "standard output")
    else()
        set(watched "${err}")
        set(stream "standard error")
    endif()
    if(NOT watched MATCHES "${pattern}")
        message(FATAL_ERROR "${name} ${ARGN}: ${stream} was\n${watched}")
    endif()
endfunction()
