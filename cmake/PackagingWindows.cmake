# The Windows package: `cpack -G ZIP` in the build folder makes tarnweld-VERSION-win64.zip (or
# -win32.zip for the 32-bit build) with the program, the service, tarnweld-report, the README
# and the licence, side by side.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TARNWELD_WINDOWS_BITS 64)
    set(TARNWELD_MSI_ARCH x64)
else()
    set(TARNWELD_WINDOWS_BITS 32)
    set(TARNWELD_MSI_ARCH x86)
endif()
install(TARGETS tarnweld tarnweld_service RUNTIME DESTINATION .)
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
# It carries stripped copies of the program, the service and tarnweld-report, as the ZIP does.
# What wixl cannot say, msibuild adds: the conditions of the logon start and the service (true on
# removal too, as Wine's installer weighs them then and would leave them behind), the type of the
# message file's path (a path that may hold variables), its properties among those a managed
# install passes on to the part that runs with the system's rights, and an upgrade of the same
# version (a rebuilt package has a product code of its own, and would otherwise install as a
# second product).
find_program(TARNWELD_WIXL wixl REQUIRED)
find_program(TARNWELD_MSIBUILD msibuild REQUIRED)
function(tarnweld_msi output version)
    get_filename_component(name ${output} NAME_WLE)
    set(files ${CMAKE_CURRENT_BINARY_DIR}/msi-${name})
    file(MAKE_DIRECTORY ${files})
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_STRIP} -o ${files}/tarnweld.exe $<TARGET_FILE:tarnweld>
        COMMAND ${CMAKE_STRIP} -o ${files}/tarnweld-service.exe $<TARGET_FILE:tarnweld_service>
        COMMAND ${CMAKE_STRIP} -o ${files}/tarnweld-report.exe $<TARGET_FILE:tarnweld-report>
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_SOURCE_DIR}/LICENSE $<TARGET_FILE:tarnweld_installer_check> ${files}
        COMMAND ${TARNWELD_WIXL} --arch ${TARNWELD_MSI_ARCH} -D Version=${version}
                -D Arch=${TARNWELD_MSI_ARCH} -o ${output}
                ${PROJECT_SOURCE_DIR}/packaging/windows/tarnweld.wxs
        COMMAND ${TARNWELD_MSIBUILD} ${output}
                -q "UPDATE Component SET Condition = '(PROGRAMS AND NOT MODE~=\"service\") OR REMOVE' WHERE Component = 'LogonStart'"
                -q "UPDATE Component SET Condition = 'MODE~=\"service\" OR REMOVE' WHERE Component = 'Service'"
                -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'"
                -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('{FBA5ED45-4FCC-472B-BACF-FD073C35496B}', '${version}', 513, 'WIX_UPGRADE_DETECTED')"
                -q "UPDATE Registry SET Value = '#%[#tarnweld.exe]' WHERE Name = 'EventMessageFile'"
                -q "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;INTERVAL;PROGRAMS;MODE;TARNWELD_ARGUMENTS' WHERE Property = 'SecureCustomProperties'"
        WORKING_DIRECTORY ${files}
        DEPENDS tarnweld tarnweld_service tarnweld-report tarnweld_installer_check
                ${PROJECT_SOURCE_DIR}/packaging/windows/tarnweld.wxs
                ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        VERBATIM)
endfunction()
tarnweld_msi(${PROJECT_BINARY_DIR}/tarnweld.msi ${PROJECT_VERSION})
add_custom_target(tarnweld_msi ALL DEPENDS ${PROJECT_BINARY_DIR}/tarnweld.msi)
# An older version for the tests to upgrade, and a rebuild of this one.
if(TARNWELD_TESTS)
    tarnweld_msi(${PROJECT_BINARY_DIR}/windows-tests/tarnweld-0.9.0.msi 0.9.0)
    tarnweld_msi(${PROJECT_BINARY_DIR}/windows-tests/tarnweld-rebuilt.msi ${PROJECT_VERSION})
    add_custom_target(tarnweld_msi_older ALL
                      DEPENDS ${PROJECT_BINARY_DIR}/windows-tests/tarnweld-0.9.0.msi
                              ${PROJECT_BINARY_DIR}/windows-tests/tarnweld-rebuilt.msi)
endif()
