# The Windows programs on a desktop: an X server of their own (Xvfb) and a Wine desktop, driven
# by window messages from window_driver.exe. The runs share the build's desktop prefix, so they
# take turns.
add_executable(window_driver window_driver.cpp)
bermwise_windows_program(window_driver)
target_link_libraries(window_driver PRIVATE bermwise_warnings comctl32 user32)

find_program(BERMWISE_XVFB Xvfb)
find_program(BERMWISE_IMPORT import)  # ImageMagick, for the pictures of docs/
if(BERMWISE_XVFB AND TARGET bermwise_platform_win32_ui)
    # The window's own wiring, in the test's process: a GoogleTest program that needs a desktop,
    # so it is run by the script rather than listed through the emulator.
    add_executable(main_window_test main_window_test.cpp)
    target_link_libraries(main_window_test PRIVATE bermwise_warnings bermwise_platform_win32_ui
                          bermwise_addin_window_resources comctl32 GTest::gtest GTest::gtest_main)
    target_compile_definitions(main_window_test PRIVATE UNICODE _UNICODE NOMINMAX)
    add_test(NAME windows.desktop_main_window
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e.sh ${CMAKE_BINARY_DIR}
                     ${PROJECT_SOURCE_DIR} run $<TARGET_FILE:main_window_test>)
    set_tests_properties(windows.desktop_main_window PROPERTIES LABELS windows
                         RESOURCE_LOCK wine_desktop TIMEOUT 240)
    foreach(case install window)
        add_test(NAME windows.desktop_${case}
                 COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e.sh ${CMAKE_BINARY_DIR}
                         ${PROJECT_SOURCE_DIR} ${case})
        set_tests_properties(windows.desktop_${case} PROPERTIES LABELS windows
                             RESOURCE_LOCK wine_desktop TIMEOUT 240)
    endforeach()
endif()
