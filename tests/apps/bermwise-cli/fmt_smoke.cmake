# The real bermwise-cli program on real files: the example project rewritten in place comes back
# byte for byte (it is in the writer's form), written with -o it is the same, a missing file and a
# file that is no project give exit code 1 and the reader's messages on standard error.
# Called as: cmake -DCLI=<program> -DEXAMPLE=<embankment.kvp> -DWORK=<scratch folder> -P fmt_smoke.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(EXPECT_RUN_PROGRAM "${CLI}")
set(EXPECT_RUN_STREAM ERROR)
include("${CMAKE_CURRENT_LIST_DIR}/../../support/expect_run.cmake")
program_path(work "${WORK}/")  # the scratch folder as the program names it

configure_file("${EXAMPLE}" "${WORK}/site.kvp" COPYONLY)
expect_run(0 "^$" fmt "${work}site.kvp")
expect_run(0 "^$" fmt "${work}site.kvp" -o "${work}out.kvp")
foreach(rewritten site.kvp out.kvp)
    file(SHA256 "${WORK}/${rewritten}" got)
    file(SHA256 "${EXAMPLE}" want)
    if(NOT got STREQUAL want)
        message(FATAL_ERROR "${rewritten} differs from the example")
    endif()
endforeach()

expect_run(1 "ﾌｧｲﾙが見つかりません。" fmt "${work}missing.kvp")
file(WRITE "${WORK}/other.txt" "not a project\r\n")
file(SHA256 "${WORK}/other.txt" before)
expect_run(1 "ﾌｧｲﾙの形式が不正です。" fmt "${work}other.txt")
file(SHA256 "${WORK}/other.txt" after)
if(NOT after STREQUAL before)
    message(FATAL_ERROR "a refused file was changed")
endif()
expect_run(1 "ﾌｧｲﾙに書き込めません。" fmt "${work}site.kvp" -o "${work}no/such/folder/out.kvp")
file(REMOVE_RECURSE "${WORK}")
