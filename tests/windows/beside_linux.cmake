# The batch of WORK/windows and WORK/linux (each with its batch.txt) run by bermwise.exe under
# Wine and by the Linux program, and their files compared: included by the e2e scripts that
# hold the Windows program to the Linux one. Needs WINE_RUN, BUILD, PROGRAM, LINUX_PROGRAM, WORK.

if(NOT EXISTS "${LINUX_PROGRAM}")
    message(FATAL_ERROR "no Linux build to compare with: ${LINUX_PROGRAM} (build the release "
                        "preset first, or set BERMWISE_LINUX_BUILD)")
endif()

# Both programs copied beside their batch (the log goes beside the program) and run there.
function(run_both_batches)
    configure_file("${PROGRAM}" "${WORK}/windows/bermwise.exe" COPYONLY)
    configure_file("${LINUX_PROGRAM}" "${WORK}/linux/bermwise" COPYONLY)
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" "${WORK}/windows/bermwise.exe" -c batch.txt
                    WORKING_DIRECTORY "${WORK}/windows" RESULT_VARIABLE code ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "bermwise.exe -c batch.txt: exit ${code}\n${err}")
    endif()
    execute_process(COMMAND "${WORK}/linux/bermwise" -c batch.txt
                    WORKING_DIRECTORY "${WORK}/linux" RESULT_VARIABLE code ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "bermwise -c batch.txt: exit ${code}\n${err}")
    endif()
endfunction()

# Each file (relative to the two folders) written by the Windows program and the same bytes as
# the Linux program's.
function(expect_same_files)
    foreach(file ${ARGN})
        if(NOT EXISTS "${WORK}/windows/${file}")
            message(FATAL_ERROR "bermwise.exe wrote no ${file}")
        endif()
        file(SHA256 "${WORK}/windows/${file}" windows)
        file(SHA256 "${WORK}/linux/${file}" linux)
        if(NOT windows STREQUAL linux)
            message(FATAL_ERROR "${file} differs between the Windows and the Linux program "
                                "(${WORK}/windows, ${WORK}/linux)")
        endif()
    endforeach()
endfunction()
