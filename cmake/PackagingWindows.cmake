# The Windows package: `cpack -G ZIP` in the build folder makes tarnweld-VERSION-win64.zip with
# the program, the README and the licence, side by side.
install(TARGETS tarnweld RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES LICENSE DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME tarnweld)
set(CPACK_PACKAGE_VENDOR Tarnweld)
set(CPACK_PACKAGE_FILE_NAME tarnweld-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
