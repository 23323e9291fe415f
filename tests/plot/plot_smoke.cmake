# The real bermwise-cli plot on real files: a project without results drawn from its calculation
# in memory, or refused when it cannot be calculated either; the charts of a calculated project go
# beside it or where --out says (a missing folder made) leaving its files
# as they were, and refused arguments. Called as:
# cmake -DCLI=<program> -DEXAMPLE=<embankment.kvp> -DWORK=<scratch folder> -P plot_smoke.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/out")

set(EXPECT_RUN_PROGRAM "${CLI}")
include("${CMAKE_CURRENT_LIST_DIR}/../support/expect_run.cmake")

configure_file("${EXAMPLE}" "${WORK}/site.kvp" COPYONLY)

# The example as it is has no [RESULT] section: it is calculated in memory and drawn, and no
# file of its own is made or changed.
file(SHA256 "${WORK}/site.kvp" shipped)
set(EXPECT_RUN_STREAM OUTPUT)
expect_run(0 "shipped/site-settlement.svg\n.*shipped/site-isochrones.svg\n.*site-stress.svg\n" plot
           "${WORK}/site.kvp" --out "${WORK}/shipped")
file(SHA256 "${WORK}/site.kvp" drawn)
if(NOT shipped STREQUAL drawn OR EXISTS "${WORK}/site.csv")
    message(FATAL_ERROR "plot of the project without results changed its files")
endif()
# Without results and with a value the calculation refuses, there is nothing to draw.
file(READ "${WORK}/site.kvp" project)
string(REPLACE "cvc=0.012" "cvc=0" project "${project}")
file(WRITE "${WORK}/broken.kvp" "${project}")
set(EXPECT_RUN_STREAM ERROR)
expect_run(1 "結果がありません。" plot "${WORK}/broken.kvp")
file(GLOB written "${WORK}/*.svg")
if(written)
    message(FATAL_ERROR "plot without results wrote ${written}")
endif()
expect_run(1 "ﾌｧｲﾙが見つかりません。" plot "${WORK}/missing.kvp")
expect_run(105 "" plot "${WORK}/site.kvp" --lang fr)
expect_run(105 "" plot "${WORK}/site.kvp" --chart pie)

set(EXPECT_RUN_STREAM OUTPUT)
expect_run(0 "^EngineError=0 " calc "${WORK}/site.kvp" --write)
# The time charts calculate the project once more in memory: its files stay as they were.
file(SHA256 "${WORK}/site.kvp" project_before)
file(SHA256 "${WORK}/site.csv" results_before)
# With the steps of that calculation "all" includes the settlement of each layer as well.
expect_run(0 "site-settlement.svg\n.*site-stress.svg\n.*site-layer-settlement.svg\n$" plot
           "${WORK}/site.kvp")
file(SHA256 "${WORK}/site.kvp" project_after)
file(SHA256 "${WORK}/site.csv" results_after)
if(NOT project_before STREQUAL project_after OR NOT results_before STREQUAL results_after)
    message(FATAL_ERROR "plot changed the project or its result file")
endif()
foreach(chart settlement settlement-log surface isochrones stress layer-settlement)
    if(NOT EXISTS "${WORK}/site-${chart}.svg")
        message(FATAL_ERROR "plot wrote no site-${chart}.svg beside the project")
    endif()
endforeach()
# The depth charts of the example: the t = 0 line under the load of the first output step (day
# 30), the layers named, the stresses with the initial one.
file(READ "${WORK}/site-isochrones.svg" iso)
file(READ "${WORK}/site-stress.svg" stress)
foreach(text "t = 0（30 日の荷重）" "基底粘性土 Dc")
    if(NOT iso MATCHES "${text}")
        message(FATAL_ERROR "the isochrones lack \"${text}\"")
    endif()
endforeach()
if(NOT stress MATCHES "初期有効応力" OR NOT stress MATCHES "455 日の荷重")
    message(FATAL_ERROR "the stress chart lacks the initial or the loaded stress")
endif()
# The degree of consolidation over the final settlement of the continued calculation.
file(READ "${WORK}/site-consolidation.svg" degree)
if(NOT degree MATCHES "U = s / s∞、s∞ = 1\\.[0-9]+ m")
    message(FATAL_ERROR "the degree of consolidation lacks its final settlement")
endif()
expect_run(0 "^${WORK}/out/one.svg\n$" plot "${WORK}/site.kvp" --chart surface --target 2.5
           --lang en --out "${WORK}/out/one.svg")
file(READ "${WORK}/out/one.svg" one)
if(NOT one MATCHES "Target elevation 2.5 m" OR NOT one MATCHES "Fill thickness")
    message(FATAL_ERROR "the English surface chart lacks its target or fill:\n${one}")
endif()
expect_run(0 "out/site-isochrones.svg\n$" plot "${WORK}/site.kvp" --chart isochrones
           --times 30,90,455 --out "${WORK}/out")
file(READ "${WORK}/out/site-isochrones.svg" iso)
string(REGEX MATCHALL "t = [0-9.]+ 日" labels "${iso}")
if(NOT labels STREQUAL "t = 30 日;t = 90 日;t = 455 日")
    message(FATAL_ERROR "isochrones at the given times were: ${labels}")
endif()

set(EXPECT_RUN_STREAM ERROR)
expect_run(1 "フォルダを指定して下さい" plot "${WORK}/site.kvp" --out "${WORK}/out/all.svg")
# Times outside the calculation (0 to day 455) are refused, not moved to the nearest step.
foreach(times 5000 -1 "30,456")
    expect_run(1 "--times には 0 から 455 日までの時刻を指定して下さい。" plot "${WORK}/site.kvp"
               --chart isochrones --times ${times} --out "${WORK}/refused")
endforeach()
if(EXISTS "${WORK}/refused")
    message(FATAL_ERROR "plot with refused times wrote ${WORK}/refused")
endif()
# A folder that cannot be made (a file stands on its way) is said to be so, nothing written.
expect_run(1 "ﾌｫﾙﾀﾞを作成できません。" plot "${WORK}/site.kvp" --chart stress
           --out "${WORK}/site.kvp/charts")

# A folder that does not exist yet is made, with every folder above it.
set(EXPECT_RUN_STREAM OUTPUT)
expect_run(0 "no/such/folder/site-stress.svg\n$" plot "${WORK}/site.kvp" --chart stress
           --out "${WORK}/no/such/folder/")
if(NOT EXISTS "${WORK}/no/such/folder/site-stress.svg")
    message(FATAL_ERROR "plot made no missing folder for its chart")
endif()
file(REMOVE_RECURSE "${WORK}")
