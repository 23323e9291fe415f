# The Windows programs on a desktop: an X server of their own (Xvfb) and a Wine desktop, driven
# by window messages from window_driver.exe. The runs share the build's desktop prefix, so they
# take turns.
add_executable(window_driver window_driver.cpp)
bermwise_windows_program(window_driver)
target_link_libraries(window_driver PRIVATE bermwise_warnings comctl32 user32)

find_program(BERMWISE_XVFB Xvfb)
find_program(BERMWISE_IMPORT import)  # ImageMagick, for the pictures of docs/
if(BERMWISE_XVFB AND TARGET bermwise_platform_win32_ui)
    foreach(case install window)
        add_test(NAME windows.desktop_${case}
                 COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_e2e.sh ${CMAKE_BINARY_DIR}
                         ${PROJECT_SOURCE_DIR} ${case})
        set_tests_properties(windows.desktop_${case} PROPERTIES LABELS windows
                             RESOURCE_LOCK wine_desktop TIMEOUT 240)
    endforeach()
endif()
