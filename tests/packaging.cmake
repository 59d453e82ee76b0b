# Command line, install tree, desktop files and the Debian package; the README picture.

# The built client, for tests that run it as a user would.
foreach(name tst_commandline)
    target_compile_definitions(${name} PRIVATE PELM_CLIENT="$<TARGET_FILE:pelmclient>")
    add_dependencies(${name} pelmclient)
endforeach()

# Draws the main window into a PNG (scripts/screenshot makes docs/main-window.png with it).
add_executable(mainwindowpicture tools/mainwindowpicture.cpp)
target_link_libraries(mainwindowpicture PRIVATE pelmtestsupport)
pelm_target_warnings(mainwindowpicture)
add_test(NAME main_window_picture
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:mainwindowpicture> ${CMAKE_CURRENT_BINARY_DIR}/main-window-test.png)
set_tests_properties(main_window_picture PROPERTIES PASS_REGULAR_EXPRESSION "943 x 556")

# Validation of the desktop files, when the tools are installed.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop_entry_valid COMMAND ${DESKTOP_FILE_VALIDATE}
        ${PROJECT_SOURCE_DIR}/packaging/${PELM_APP_ID}.desktop)
    # The validator prints its findings but does not always fail on them.
    set_tests_properties(desktop_entry_valid PROPERTIES FAIL_REGULAR_EXPRESSION ".")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    add_test(NAME metainfo_valid COMMAND ${APPSTREAMCLI} validate --no-net --pedantic
        ${PROJECT_SOURCE_DIR}/packaging/${PELM_APP_ID}.metainfo.xml)
endif()
find_program(MAN_PROGRAM man)
if(MAN_PROGRAM)
    add_test(NAME manual_page_valid COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_manpage.sh
        ${PROJECT_SOURCE_DIR}/packaging/pelmclient.1)
endif()

# cmake --install into a temporary prefix, then the installed program is run.
add_test(NAME install_tree COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install_test.sh
    ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})

# The Debian package, built with dpkg-buildpackage and checked with lintian in the folder
# scripts/package uses (build/package), which stays between runs so that ccache finds the
# objects of either again, then unpacked into a scratch root. The sanitizer build leaves it out: the package is built with
# Debian's flags, so it would only repeat the same minutes.
option(PELM_PACKAGE_TEST "Build and check the Debian package in the tests" ON)
find_program(DPKG_BUILDPACKAGE dpkg-buildpackage)
find_program(LINTIAN lintian)
find_program(DH dh)
if(PELM_PACKAGE_TEST AND DPKG_BUILDPACKAGE AND LINTIAN AND DH)
    add_test(NAME debian_package COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/package_test.sh
        ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/package)
    set_tests_properties(debian_package PROPERTIES TIMEOUT 1800)
endif()
set_tests_properties(install_tree PROPERTIES ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8")
