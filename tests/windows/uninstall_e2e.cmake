# install.exe /u under Wine against the Wine prefix's own HKEY_CURRENT_USER, prepared with the
# system's reg program: each outcome by its exit code. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<install.exe> -DWORK=<scratch>
#       -P uninstall_e2e.cmake

set(host "HKCU\\Software\\Brannock\\Kolvane")
set(record "${host}\\Add-in\\bermwise")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/kolvane/Addin")
# The Windows side sees the build machine's root folder as drive Z:.
string(REPLACE "/" "\\" directory "Z:${WORK}/kolvane")
set(addin "${WORK}/kolvane/Addin/bermwise.exe")

function(reg)
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" reg ${ARGN}
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
endfunction()
function(host_registry dir registered)
    reg(delete "${host}" /f)
    # Not through reg(): a list drops an empty Directory, and reg would take "/f" for it.
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" reg add "${host}" /v Directory /t REG_SZ
                            /d "${dir}" /f
                    OUTPUT_QUIET ERROR_QUIET)
    if(registered)
        reg(add "${record}" /v Module /t REG_SZ /d bermwise.exe /f)
    endif()
endfunction()
function(registered result)
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" reg query "${record}"
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
    if(code EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()
function(expect_uninstall switch expected)
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" "${PROGRAM}" ${switch}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL expected)
        message(FATAL_ERROR "install.exe ${switch}: exit ${code}, expected ${expected}\n${out}${err}")
    endif()
    if(NOT "${out}${err}" STREQUAL "")
        message(FATAL_ERROR "install.exe ${switch} showed something:\n${out}${err}")
    endif()
endfunction()

# 0: the record and the program file are both removed.
host_registry("${directory}" TRUE)
file(WRITE "${addin}" "placed")
expect_uninstall(/U 0)
registered(left)
if(left OR EXISTS "${addin}")
    message(FATAL_ERROR "install.exe /U left the record or the program file")
endif()

# 2: no record: nothing else is touched.
file(WRITE "${addin}" "placed by hand")
expect_uninstall(/u 2)
file(READ "${addin}" kept)
if(NOT kept STREQUAL "placed by hand")
    message(FATAL_ERROR "install.exe /u without a record touched the program file")
endif()

# 4: the record goes, the program file cannot be deleted (there is none).
file(REMOVE "${addin}")
host_registry("${directory}" TRUE)
expect_uninstall(-u 4)
registered(left)
if(left)
    message(FATAL_ERROR "install.exe -u left the record")
endif()

# 3: the host's Directory is empty.
host_registry("" TRUE)
expect_uninstall(-U 3)
registered(left)
if(left)
    message(FATAL_ERROR "install.exe -U left the record")
endif()
reg(delete "HKCU\\Software\\Brannock" /f)
