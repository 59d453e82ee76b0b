# Install layout, desktop integration and the Debian package (scripts/package).
# An install works under any prefix: the program finds its default data files in
# share/pelmclient beside its bin folder.
include(GNUInstallDirs)
# Installing (and packaging) needs the program only, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(PELM_APP_ID org.pelm.pelmclient)
install(TARGETS pelmclient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/System data/Doc DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmclient)
install(FILES packaging/${PELM_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${PELM_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/${PELM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/pelmclient.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(PELM_PACKAGE_MAINTAINER "PELM Remailer Client packagers <packagers@pelm.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmclient)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compose e-mail and news messages and send them through a remailer")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop client that composes e-mail and newsgroup messages as plain text and hands\n"
    "them to an outside command-line remailer program, directly or through a local Tor\n"
    "client. It speaks no mail protocol itself.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
# The libraries it links (Qt 6 and what they need) come from dpkg-shlibdeps; socat is run,
# not linked, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "socat")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tor")
include(CPack)
