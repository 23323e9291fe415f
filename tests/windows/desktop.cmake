# The Windows programs on a desktop: an X server of their own (Xvfb) and a Wine desktop, driven
# by window messages from window_driver.exe. The runs share the build's desktop prefix, so they
# take turns.
add_executable(window_driver window_driver.cpp)
bermwise_windows_program(window_driver)
target_link_libraries(window_driver PRIVATE bermwise_warnings comctl32 user32)

find_program(BERMWISE_XVFB Xvfb)
if(BERMWISE_XVFB AND TARGET bermwise_platform_win32_ui)
    # The window's own wiring, in the test's process: a GoogleTest program that needs a desktop,
    # so it is run by the script rather than listed through the emulator.
    # Each with the resources of its program (both carry the manifest, so not in one program).
    foreach(ui main_window:addin_window install_dialog:install_dialog)
        string(REPLACE ":" ";" ui "${ui}")
        list(GET ui 0 name)
        list(GET ui 1 resources)
        add_executable(${name}_test ${name}_test.cpp)
        target_link_libraries(${name}_test PRIVATE bermwise_warnings bermwise_platform_win32_ui
                              bermwise_${resources}_resources comctl32 GTest::gtest
                              GTest::gtest_main)
        target_compile_definitions(${name}_test PRIVATE UNICODE _UNICODE NOMINMAX)
        add_test(NAME windows.desktop_${name}
                 COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e.sh ${CMAKE_BINARY_DIR}
                         ${PROJECT_SOURCE_DIR} run $<TARGET_FILE:${name}_test>)
        set_tests_properties(windows.desktop_${name} PROPERTIES LABELS windows
                             RESOURCE_LOCK wine_desktop TIMEOUT 240)
    endforeach()
    # The window's twips again at 144 dpi (a prefix of its own): nothing may be laid out in
    # pixels of 96 dpi.
    add_test(NAME windows.desktop_main_window_144dpi
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e.sh ${CMAKE_BINARY_DIR}
                     ${PROJECT_SOURCE_DIR} run $<TARGET_FILE:main_window_test>)
    set_tests_properties(windows.desktop_main_window_144dpi PROPERTIES LABELS windows
                         ENVIRONMENT BERMWISE_DESKTOP_DPI=144 RESOURCE_LOCK wine_desktop
                         TIMEOUT 240)
    foreach(case batch install package window)
        add_test(NAME windows.desktop_${case}
                 COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e.sh ${CMAKE_BINARY_DIR}
                         ${PROJECT_SOURCE_DIR} ${case})
        set_tests_properties(windows.desktop_${case} PROPERTIES LABELS windows
                             RESOURCE_LOCK wine_desktop TIMEOUT 240)
    endforeach()
endif()
