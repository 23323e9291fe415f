# The real programs where a careful user or a hostile machine attacks them: read-only files
# (none may be rewritten, and each program says so) and a display whose connection fails after
# it was found (no program may abort; an uninstall and a batch need no display at all).
# Called as: cmake -DCLI=<bermwise-cli> -DBERMWISE=<bermwise> [-DINSTALL=<install>]
#                  -DEXAMPLE=<a project> -DWORK=<scratch folder> -P attacked_programs.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
include("${CMAKE_CURRENT_LIST_DIR}/../support/expect_run.cmake")
set(EXPECT_RUN_STREAM ERROR)
set(EXPECT_RUN_FOLDER "${WORK}")

# A file made read-only stays as it was, byte for byte, and the refusal is a failure.
function(expect_untouched path what)
    file(SHA256 "${path}" now)
    if(NOT now STREQUAL "${ARGN}")
        message(FATAL_ERROR "${what} rewrote the read-only ${path}")
    endif()
endfunction()

# A project in another form than the writer's, so that any rewrite would show.
file(READ "${EXAMPLE}" example)
string(REPLACE "\r\n" "\n" example "${example}")
file(WRITE "${WORK}/p.kvp" "${example}")
file(SHA256 "${WORK}/p.kvp" project_sum)
file(CHMOD "${WORK}/p.kvp" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)  # 0444

set(EXPECT_RUN_PROGRAM "${CLI}")
expect_run(1 "ﾌｧｲﾙに書き込めません。" fmt p.kvp)
expect_untouched("${WORK}/p.kvp" "fmt" ${project_sum})
expect_run(1 "ﾌｧｲﾙに書き込めません。" calc p.kvp --write)
expect_untouched("${WORK}/p.kvp" "calc --write" ${project_sum})
expect_run(1 "ﾌｧｲﾙに書き込めません。" seek p.kvp --target 5 --max 2)
expect_untouched("${WORK}/p.kvp" "seek" ${project_sum})
file(GLOB left "${WORK}/.bermwise-tmp.*")
if(left)
    message(FATAL_ERROR "a refused write left temporaries: ${left}")
endif()

# The batch: the entry is logged as not written; a read-only log is refused in its turn.
file(COPY "${BERMWISE}" DESTINATION "${WORK}/program")
get_filename_component(name "${BERMWISE}" NAME)
set(EXPECT_RUN_PROGRAM "${WORK}/program/${name}")
file(WRITE "${WORK}/batch.txt" "iteration = 2\nallow = 0.01\nlevel = 5\nkvfile = p.kvp\n")
expect_run(0 "^$" -c batch.txt)
expect_untouched("${WORK}/p.kvp" "a batch" ${project_sum})
file(READ "${WORK}/program/bermwise.log" log HEX)
string(FIND "${log}" "cca7b2d982c98f9182ab8d9e82df82dc82b982f18142" at)  # ﾌｧｲﾙに書き込めません。 in CP932
if(at EQUAL -1)
    message(FATAL_ERROR "the log does not say the project was not written: ${log}")
endif()
file(SHA256 "${WORK}/program/bermwise.log" log_sum)
file(CHMOD "${WORK}/program/bermwise.log" PERMISSIONS OWNER_READ)
expect_run(1 "could not be written" -c batch.txt)
expect_untouched("${WORK}/program/bermwise.log" "a batch" ${log_sum})

if(NOT INSTALL)
    return()
endif()

# install /u on a read-only registry file: nothing is removed, the file stays as it was.
file(MAKE_DIRECTORY "${WORK}/kolvane/Addin")
file(WRITE "${WORK}/kolvane/Addin/bermwise.exe" "program")
file(WRITE "${WORK}/HKCU.reg"
     "Windows Registry Editor Version 5.00\r\n\r\n"
     "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane]\r\n\"Directory\"=\"${WORK}/kolvane\"\r\n\r\n"
     "[HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane\\Add-in\\bermwise]\r\n"
     "\"Module\"=\"bermwise.exe\"\r\n\r\n")
file(SHA256 "${WORK}/HKCU.reg" registry_sum)
file(CHMOD "${WORK}/HKCU.reg" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
set(ENV{BERMWISE_REGISTRY} "${WORK}/HKCU.reg")
set(EXPECT_RUN_PROGRAM "${INSTALL}")
expect_run(255 "Install: " /u)
expect_untouched("${WORK}/HKCU.reg" "install /u" ${registry_sum})
if(NOT EXISTS "${WORK}/kolvane/Addin/bermwise.exe")
    message(FATAL_ERROR "install /u removed the program file of a record it could not remove")
endif()

# A display that is named but whose connection fails: Qt would abort (exit 134) on its own.
file(CHMOD "${WORK}/HKCU.reg" PERMISSIONS OWNER_READ OWNER_WRITE)
set(ENV{QT_QPA_PLATFORM} xcb)
set(ENV{DISPLAY} ":61234")
expect_run(0 "^(.*\n)?$" /u)  # no Qt at all: not even its warnings
if(EXISTS "${WORK}/kolvane/Addin/bermwise.exe")
    message(FATAL_ERROR "install /u did not remove the program file")
endif()
expect_run(1 "インストールは行われませんでした。")
set(EXPECT_RUN_PROGRAM "${WORK}/program/${name}")
file(CHMOD "${WORK}/program/bermwise.log" PERMISSIONS OWNER_READ OWNER_WRITE)
file(CHMOD "${WORK}/p.kvp" PERMISSIONS OWNER_READ OWNER_WRITE)
expect_run(0 "^$" -c batch.txt)
expect_run(1 "the display could not be opened" -a p.kvp)
expect_run(2 "BermWise: Kolvaneから実行して下さい。" -x)
