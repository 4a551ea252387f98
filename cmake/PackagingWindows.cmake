# The Windows package: `cpack -G ZIP` in the build folder makes tarnweld-VERSION-win64.zip (or
# -win32.zip for the 32-bit build) with the program, the README and the licence, side by side.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TARNWELD_WINDOWS_BITS 64)
    set(TARNWELD_MSI_ARCH x64)
else()
    set(TARNWELD_WINDOWS_BITS 32)
    set(TARNWELD_MSI_ARCH x86)
endif()
install(TARGETS tarnweld RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES LICENSE DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME tarnweld)
set(CPACK_PACKAGE_VENDOR Tarnweld)
set(CPACK_PACKAGE_FILE_NAME tarnweld-${PROJECT_VERSION}-win${TARNWELD_WINDOWS_BITS})
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installer beside the ZIP: tarnweld.msi in the build folder, built with wixl (msitools).
# It carries stripped copies of the program and of tarnweld-report, as the ZIP does. What wixl cannot say, msibuild
# adds: the condition of the logon start (true on removal too, as Wine's installer weighs it then
# and would leave the value behind), the type of the message file's path (a path that
# may hold variables), and its properties among those a managed install
# passes on to the part that runs with the system's rights.
find_program(TARNWELD_WIXL wixl REQUIRED)
find_program(TARNWELD_MSIBUILD msibuild REQUIRED)
function(tarnweld_msi output version)
    set(files ${CMAKE_CURRENT_BINARY_DIR}/msi-${version})
    file(MAKE_DIRECTORY ${files})
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_STRIP} -o ${files}/tarnweld.exe $<TARGET_FILE:tarnweld>
        COMMAND ${CMAKE_STRIP} -o ${files}/tarnweld-report.exe $<TARGET_FILE:tarnweld-report>
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_SOURCE_DIR}/LICENSE $<TARGET_FILE:tarnweld_installer_check> ${files}
        COMMAND ${TARNWELD_WIXL} --arch ${TARNWELD_MSI_ARCH} -D Version=${version}
                -D Arch=${TARNWELD_MSI_ARCH} -o ${output}
                ${PROJECT_SOURCE_DIR}/packaging/windows/tarnweld.wxs
        COMMAND ${TARNWELD_MSIBUILD} ${output}
                -q "UPDATE Component SET Condition = 'PROGRAMS OR REMOVE' WHERE Component = 'LogonStart'"
                -q "UPDATE Registry SET Value = '#%[#tarnweld.exe]' WHERE Name = 'EventMessageFile'"
                -q "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;INTERVAL;PROGRAMS' WHERE Property = 'SecureCustomProperties'"
        WORKING_DIRECTORY ${files}
        DEPENDS tarnweld tarnweld-report tarnweld_installer_check ${PROJECT_SOURCE_DIR}/packaging/windows/tarnweld.wxs
                ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        VERBATIM)
endfunction()
tarnweld_msi(${PROJECT_BINARY_DIR}/tarnweld.msi ${PROJECT_VERSION})
add_custom_target(tarnweld_msi ALL DEPENDS ${PROJECT_BINARY_DIR}/tarnweld.msi)
# An older version for the tests to upgrade.
if(TARNWELD_TESTS)
    tarnweld_msi(${PROJECT_BINARY_DIR}/windows-tests/tarnweld-0.9.0.msi 0.9.0)
    add_custom_target(tarnweld_msi_older ALL
                      DEPENDS ${PROJECT_BINARY_DIR}/windows-tests/tarnweld-0.9.0.msi)
endif()
