# Installing: the program, the simulator, the command-line client and its
# man page, the desktop entry, the icon in the
# hicolor theme and the AppStream metadata, in the usual places below the
# prefix; and a Debian package of the same (cpack -G DEB, or
# scripts/check-package.sh).
include(GNUInstallDirs)

set(_res ${PROJECT_SOURCE_DIR}/src/res)
if(TARGET quillet)
  install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET quillet-sim)
  install(TARGETS quillet-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET quillet-cli)
  install(TARGETS quillet-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/quillet-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${_res}/quillet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_res}/quillet.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${_res}/io.github.quillet.quillet.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian's place for the licence is doc/<package>/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillet)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillet
        RENAME copyright)

set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "the Quillet developers")
set(CPACK_PACKAGE_CONTACT "the Quillet developers <quillet@users.noreply.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SIM900 GSM/GPRS module test tool with a module simulator")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillet drives a SIM900 GSM/GPRS module over a serial port: identify it, send SMS and MMS, bring up GPRS and TCP, dial calls, type AT commands, with a traffic log that can be saved and replayed. quillet-cli does the identification, health check, SMS and AT commands from a script, on several boards at once. quillet-sim simulates the module on a pseudo-terminal and replays saved sessions.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillet_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binaries link (Qt 6, libudev, ...) found by
# dpkg-shlibdeps; the window also needs Qt's platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "picocom")
include(CPack)
