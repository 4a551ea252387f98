# Installs what the desktop and the service manager need beside the program, and builds the
# Debian package: `cpack -G DEB` in the build folder.
include(GNUInstallDirs)

install(FILES data/tarnweld.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16x16 32x32)
    install(FILES data/icons/hicolor/${size}/apps/tarnweld.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES data/icons/hicolor/scalable/apps/tarnweld.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian keeps manual pages compressed, without a time stamp. Made when configuring, so that an
# install needs no build target of its own.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page tarnweld tarnweld-report)
    set(manPage ${PROJECT_BINARY_DIR}/${page}.1.gz)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS data/${page}.1)
    execute_process(COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/data/${page}.1
                    OUTPUT_FILE ${manPage} COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Debian's documentation of a package: its licence in Debian's copyright format and its
# changelog, compressed like the manual page.
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/debian/changelog)
execute_process(COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                OUTPUT_FILE ${changelog} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# systemd looks for user units under lib/ of /usr and of /usr/local alike.
install(FILES packaging/tarnweld.service DESTINATION lib/systemd/user)
# A collector's loading of the fleet's entries into PostgreSQL, a system service with its timer.
install(FILES packaging/tarnweld-report-store.service packaging/tarnweld-report-store.timer
        DESTINATION lib/systemd/system)

set(CPACK_PACKAGE_NAME tarnweld)
set(CPACK_PACKAGE_VENDOR Tarnweld)
set(CPACK_PACKAGE_CONTACT "Tarnweld maintainers <maintainers@tarnweld.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "log when watched programs start and stop")
# Debian wants the lines of the long description within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnweld watches named programs on one workstation. At every refresh it writes
a log line when an instance of a watched program starts and one when it ends,
with how long it ran and how long the workstation had been without it. Beside
the log it shows the processor count and speed, physical memory and the free
space of the system drives, in a window, in a terminal, as a plain stream, or
as journal entries with the values of each event as fields. tarnweld-report
turns those entries, of one workstation or a fleet, into sessions, run time
and peak concurrent instances per program, computer and day.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package holds the programs alone: cpack builds just those, not the tests and benchmarks that
# an install would otherwise build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Written into CPackConfig.cmake as it stands, hence quotes escaped twice.
set(CPACK_INSTALL_COMMANDS
    "\\\"${CMAKE_COMMAND}\\\" --build \\\"${PROJECT_BINARY_DIR}\\\" --target tarnweld tarnweld-report")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(Qt6_FOUND)
    # Qt loads its display plugins at run time, out of sight of the library dependencies.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
include(CPack)
