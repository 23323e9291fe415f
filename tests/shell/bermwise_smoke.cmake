# The real bermwise program: the exit status of every start-up path, and a batch run whose log,
# written beside the program file, reports a converged and a failed entry.
# Called as: cmake -DPROGRAM=<bermwise> -DWORK=<scratch folder> -P bermwise_smoke.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The log goes to the program's own folder: run a copy that lives in the scratch folder.
file(COPY "${PROGRAM}" DESTINATION "${WORK}")
get_filename_component(name "${PROGRAM}" NAME)
set(program "${WORK}/${name}")

set(EXPECT_RUN_PROGRAM "${program}")
set(EXPECT_RUN_STREAM ERROR)
set(EXPECT_RUN_FOLDER "${WORK}")
include("${CMAKE_CURRENT_LIST_DIR}/../support/expect_run.cmake")

# Refusals and missing settings: status 2, the message box on standard error, no log.
expect_run(2 "BermWise: Kolvaneから実行して下さい。")
expect_run(2 "BermWise: Kolvaneから実行して下さい。" -x site.kvp)
expect_run(2 "BermWise: 計算用ファイルが見つかりません。" -c missing.txt)
expect_run(2 "BermWise: 計算用ファイルが見つかりません。" -c "\"batch.txt\"")
file(WRITE "${WORK}/empty.txt" "# no entries\nLevel = 12\n")
expect_run(2 "BermWise: ファイルが設定されていません。" -c empty.txt)
# Without a display (or in a build without Qt) the window cannot open.
expect_run(1 "no display for the window|window is not available in this build" -a site.kvp)
if(EXISTS "${WORK}/bermwise.log")
    message(FATAL_ERROR "a run that did not start wrote a log")
endif()

# A batch: one clay layer under a 2 m fill, aimed at 12.5 m; then a project that is missing.
file(WRITE "${WORK}/site.kvp"
     "KVP12#\n[property]\ngw=9.8\n[layer]\nlower=0\n[model]\nlabel=clay\nupper=10\ndiv=10\n"
     "gt=16\nmdl=1\nmv=0.001\ncv=100\n[process]\n[stage]\nlabel=fill\ndays=100\ndivd=10\n"
     "[bank]\ngt=18\nh=2.0\n")
file(WRITE "${WORK}/batch.txt"
     "iteration = 20\nallow = 0.001\nlevel = 12.5\nkvfile = site.kvp\n"
     "level = 12.5\nkvfile = gone.kvp\n")
if(WINE_RUN)
    # Windows hands the program the command line as one text, which Wine builds from the
    # arguments: one argument with a blank would arrive quoted.
    expect_run(0 "^$" -C batch.txt)
else()
    expect_run(0 "^$" "-C batch.txt")
endif()
execute_process(COMMAND iconv -f CP932 -t UTF-8 "${WORK}/bermwise.log" OUTPUT_VARIABLE log
                RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the log is not code page 932")
endif()
string(REPLACE "\r\n" "\n" lines "${log}")
if(NOT lines MATCHES "^#  No  収束   誤差   エラーメッセージ\n    1    0 *-?[0-9.E-]+ 正常終了しました。\n    2   -1     0.000 ﾌｧｲﾙが見つかりません。\n$")
    message(FATAL_ERROR "unexpected log:\n${log}")
endif()
file(STRINGS "${WORK}/site.kvp" heights REGEX "^ *h=")
if(NOT heights MATCHES "h=2\\.[5-9]")
    message(FATAL_ERROR "the fill height was not corrected: ${heights}")
endif()

# The same project by the secant method, with the history of its calculations beside the log.
file(WRITE "${WORK}/secant.txt"
     "method = secant\nhistory = 1\niteration = 20\nallow = 0.001\nlevel = 13.0\n"
     "kvfile = site.kvp\n")
if(WINE_RUN)
    expect_run(0 "^$" -c secant.txt)  # one text on Windows, as above
else()
    expect_run(0 "^$" "-c secant.txt")
endif()
execute_process(COMMAND iconv -f CP932 -t UTF-8 "${WORK}/bermwise.log" OUTPUT_VARIABLE log)
string(REPLACE "\r\n" "\n" lines "${log}")
if(NOT lines MATCHES "^#  No  収束   誤差   エラーメッセージ\n    1    0 *-?[0-9.E-]+ 正常終了しました。\n$")
    message(FATAL_ERROR "unexpected log of the secant batch:\n${log}")
endif()
# (file(READ) drops the CR of each line end; the hexadecimal form shows them.)
file(READ "${WORK}/bermwise.history.csv" history)
if(NOT history MATCHES "^entry,project,calculation,height,surface,difference\n(1,site\\.kvp,[1-9],-?[0-9]+\\.[0-9]+,[0-9]+\\.[0-9]+,-?[0-9]+\\.[0-9]+(E-?[0-9]+)?\n)+$")
    message(FATAL_ERROR "unexpected history:\n${history}")
endif()
file(READ "${WORK}/bermwise.history.csv" bytes HEX)
string(REGEX MATCHALL "\n" line_ends "${history}")
string(REGEX MATCHALL "0d0a" cr_lf "${bytes}")
list(LENGTH line_ends lines)
list(LENGTH cr_lf crlf_count)
if(NOT lines EQUAL crlf_count)
    message(FATAL_ERROR "the history's lines do not all end in CR LF: ${bytes}")
endif()
file(REMOVE_RECURSE "${WORK}")
