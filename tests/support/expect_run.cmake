# expect_run(expected_code pattern args...): runs the program under test with args and fails the
# script when its exit code differs or the watched stream does not match pattern. The calling
# script sets EXPECT_RUN_PROGRAM, EXPECT_RUN_STREAM (OUTPUT for standard output, ERROR for
# standard error) and, when the program must run in a folder, EXPECT_RUN_FOLDER. A Windows
# program of a cross build runs under Wine when the script was given -DWINE_RUN=<wine-run.sh>
# and -DWINE_BUILD=<build folder>.
function(expect_run expected_code pattern)
    get_filename_component(name "${EXPECT_RUN_PROGRAM}" NAME)
    set(folder_option)
    if(EXPECT_RUN_FOLDER)
        set(folder_option WORKING_DIRECTORY "${EXPECT_RUN_FOLDER}")
    endif()
    set(emulator)
    if(WINE_RUN)
        set(emulator "${WINE_RUN}" "${WINE_BUILD}")
    endif()
    execute_process(COMMAND ${emulator} "${EXPECT_RUN_PROGRAM}" ${ARGN} ${folder_option}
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

# program_path(var path): path as the program under test names it; under Wine the build
# machine's root folder is drive Z: and folders are separated by "\".
function(program_path var path)
    if(WINE_RUN)
        string(REPLACE "/" "\\" path "Z:${path}")
    endif()
    set(${var} "${path}" PARENT_SCOPE)
endfunction()
