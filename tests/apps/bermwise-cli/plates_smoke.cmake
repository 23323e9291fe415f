# The real bermwise-cli program on real files: observe and fit of the example project against
# the worked example's settlement-plate readings (examples/plates.csv beside the project), a
# readings file in code page 932, the fitted project beside the original (which stays as it
# was), a fit that runs out of calculations writing nothing, and the seek on the fitted ground.
# Called as:
# cmake -DCLI=<program> -DEXAMPLE=<embankment.kvp> -DWORK=<scratch folder> -P plates_smoke.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(EXPECT_RUN_PROGRAM "${CLI}")
set(EXPECT_RUN_STREAM OUTPUT)
include("${CMAKE_CURRENT_LIST_DIR}/../../support/expect_run.cmake")
program_path(work "${WORK}/")  # the scratch folder as the program names it

get_filename_component(examples "${EXAMPLE}" DIRECTORY)
configure_file("${EXAMPLE}" "${WORK}/site.kvp" COPYONLY)
configure_file("${examples}/plates.csv" "${WORK}/plates.csv" COPYONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/../../data/monitoring/plates-cp932.csv"
               "${WORK}/plates-cp932.csv" COPYONLY)
file(SHA256 "${WORK}/site.kvp" original)

expect_run(0 "asaoka\treadings\t8\t\tday 90-196\n.*asaoka\tfinal_settlement\t1\\.09"
           observe "${work}plates.csv" --project "${work}site.kvp")
# The Japanese headings and plate name in code page 932, read as a spreadsheet saved them.
expect_run(0 "^method\tquantity.*hyperbolic\tfinal_settlement\t1\\.3" observe
           "${work}plates-cp932.csv" --project "${work}site.kvp" --plate "測点A")
expect_run(1 "^$" observe "${work}plates-cp932.csv" --plate "No.9")

expect_run(0 "factor\tpermeability\t0\\.6[0-9]*\t.*factor\tcompressibility\t1\\.3[0-9]*\t.*fitted\t"
           fit "${work}site.kvp" "${work}plates.csv")
if(NOT EXISTS "${WORK}/site.fitted.kvp")
    message(FATAL_ERROR "fit wrote no site.fitted.kvp beside the project")
endif()
file(SHA256 "${WORK}/site.kvp" after)
if(NOT after STREQUAL original)
    message(FATAL_ERROR "fit changed the original project")
endif()
expect_run(0 "計算回数" seek "${work}site.fitted.kvp" --target 3.5 --method secant)

file(REMOVE "${WORK}/site.fitted.kvp")
expect_run(3 "^calculations\t[0-3]\n$" fit "${work}site.kvp" "${work}plates.csv"
           --max-calculations 3)
if(EXISTS "${WORK}/site.fitted.kvp")
    message(FATAL_ERROR "a fit that did not converge wrote its project")
endif()
file(REMOVE_RECURSE "${WORK}")
