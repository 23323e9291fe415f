# bermwise.exe -c on the example under Wine, beside the Linux program doing the same: the log
# written beside each program and the corrected project must be the same bytes. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<bermwise.exe>
#       -DLINUX_PROGRAM=<bermwise> -DEXAMPLES=<examples folder> -DWORK=<scratch> -P batch_e2e.cmake

if(NOT EXISTS "${LINUX_PROGRAM}")
    message(FATAL_ERROR "no Linux build to compare with: ${LINUX_PROGRAM} (build the release "
                        "preset first, or set BERMWISE_LINUX_BUILD)")
endif()
file(REMOVE_RECURSE "${WORK}")
foreach(side windows linux)
    file(MAKE_DIRECTORY "${WORK}/${side}")
    configure_file("${EXAMPLES}/embankment.kvp" "${WORK}/${side}/embankment.kvp" COPYONLY)
    configure_file("${EXAMPLES}/batch.txt" "${WORK}/${side}/batch.txt" COPYONLY)
endforeach()
# The log goes beside the program file: each program runs from its own copy.
configure_file("${PROGRAM}" "${WORK}/windows/bermwise.exe" COPYONLY)
configure_file("${LINUX_PROGRAM}" "${WORK}/linux/bermwise" COPYONLY)

execute_process(COMMAND "${WINE_RUN}" "${BUILD}" "${WORK}/windows/bermwise.exe" -c batch.txt
                WORKING_DIRECTORY "${WORK}/windows"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "bermwise.exe -c batch.txt: exit ${code}\n${out}${err}")
endif()
execute_process(COMMAND "${WORK}/linux/bermwise" -c batch.txt
                WORKING_DIRECTORY "${WORK}/linux"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "bermwise -c batch.txt: exit ${code}\n${out}${err}")
endif()

foreach(file bermwise.log embankment.kvp)
    if(NOT EXISTS "${WORK}/windows/${file}")
        message(FATAL_ERROR "bermwise.exe wrote no ${file} beside itself")
    endif()
    file(SHA256 "${WORK}/windows/${file}" windows)
    file(SHA256 "${WORK}/linux/${file}" linux)
    if(NOT windows STREQUAL linux)
        message(FATAL_ERROR "${file} differs between the Windows and the Linux program "
                            "(${WORK}/windows, ${WORK}/linux)")
    endif()
endforeach()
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
