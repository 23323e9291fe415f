# Projects named with "/" in a batch, under Wine and beside the Linux program: Windows opens such
# paths as with "\", so the definitions file beside the project must be read and the result file
# must be named after the project in its own folder, as on Linux. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<bermwise.exe>
#       -DLINUX_PROGRAM=<bermwise> -DEXAMPLES=<examples folder> -DWORK=<scratch> -P slash_paths_e2e.cmake

if(NOT EXISTS "${LINUX_PROGRAM}")
    message(FATAL_ERROR "no Linux build to compare with: ${LINUX_PROGRAM}")
endif()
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

foreach(file bermwise.log sw/p.kvp v1.2/site.kvp v1.2/site.csv)
    if(NOT EXISTS "${WORK}/windows/${file}")
        message(FATAL_ERROR "bermwise.exe wrote no ${file}")
    endif()
    file(SHA256 "${WORK}/windows/${file}" windows)
    file(SHA256 "${WORK}/linux/${file}" linux)
    if(NOT windows STREQUAL linux)
        message(FATAL_ERROR "${file} differs between the Windows and the Linux program")
    endif()
endforeach()
if(EXISTS "${WORK}/windows/v1.csv")
    message(FATAL_ERROR "the result file was named after the folder: v1.csv")
endif()
# The first entry found the definitions file and failed on it; the second calculated.
file(READ "${WORK}/linux/bermwise.log" log)
if(NOT log MATCHES "\n    1   -1")
    message(FATAL_ERROR "the entry beside the definitions file did not fail on it:\n${log}")
endif()
