# Install layout and desktop integration; debian/ packages this install (scripts/package).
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
# The remailer's example configuration, which the first start points a new user to.
install(FILES data/pelm.cfg DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
