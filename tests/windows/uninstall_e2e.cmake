# install.exe /u under Wine against the Wine prefix's own HKEY_CURRENT_USER, prepared with the
# system's reg program: each outcome by its exit code. Called as:
# cmake -DWINE_RUN=<wine-run.sh> -DBUILD=<windows build> -DPROGRAM=<install.exe>
#       -DHOLD=<hold_file.exe> -DWORK=<scratch> -P uninstall_e2e.cmake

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
function(key_exists key result)
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" reg query "${key}"
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
    if(code EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()
# ARGN: a program that runs install.exe (hold_file.exe and the file it holds), or nothing.
function(expect_uninstall switch expected)
    execute_process(COMMAND "${WINE_RUN}" "${BUILD}" ${ARGN} "${PROGRAM}" ${switch}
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

# 4 while a running bermwise holds the program file: the record stays, so that the next /u,
# after it has ended, removes both.
host_registry("${directory}" TRUE)
file(WRITE "${addin}" "placed")
string(REPLACE "/" "\\" held "Z:${addin}")
expect_uninstall(/u 4 "${HOLD}" "${held}")
registered(left)
if(NOT left OR NOT EXISTS "${addin}")
    message(FATAL_ERROR "install.exe /u removed the record of a program file it could not delete")
endif()
expect_uninstall(/u 0)
registered(left)
key_exists("${host}\\Add-in" addin_key)
if(left OR EXISTS "${addin}" OR addin_key)
    message(FATAL_ERROR "the second install.exe /u left the record, the file or an empty Add-in key")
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

# No host at all: the failure, and no key of the host is made.
reg(delete "HKCU\\Software\\Brannock" /f)
execute_process(COMMAND "${WINE_RUN}" "${BUILD}" "${PROGRAM}" /u
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
key_exists("${host}" host_key)
if(code EQUAL 0 OR host_key)
    message(FATAL_ERROR "install.exe /u without the host: exit ${code}, host key made: ${host_key}")
endif()
