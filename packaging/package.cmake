# The Debian package: cpack -G DEB in the build folder writes quilem_<version>_<arch>.deb, with
# the dependencies that dpkg-shlibdeps finds in the binaries. Included by the top CMakeLists.

# Debian wants manual pages and changelogs compressed, and without a time stamp in the archive.
function(quilem_gzip source destination)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9nc ${source} > ${compressed}
        DEPENDS ${source} VERBATIM)
    install(FILES ${compressed} DESTINATION ${destination} ${ARGN})
    set_property(GLOBAL APPEND PROPERTY quilem_gzipped ${compressed})
endfunction()

quilem_gzip(${PROJECT_SOURCE_DIR}/share/man/quilem-cli.1 ${CMAKE_INSTALL_MANDIR}/man1)
if(QUILEM_BUILD_SHELL)
    quilem_gzip(${PROJECT_SOURCE_DIR}/share/man/quilem.1 ${CMAKE_INSTALL_MANDIR}/man1)
endif()
quilem_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)
get_property(gzipped GLOBAL PROPERTY quilem_gzipped)
add_custom_target(gzipped_docs ALL DEPENDS ${gzipped})

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(QUILEM_PACKAGE_MAINTAINER "QUILEM developers <maintainers@quilem.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME quilem)
set(CPACK_PACKAGE_VENDOR "QUILEM developers")
set(CPACK_PACKAGE_CONTACT "${QUILEM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random nucleotide sequences of a chosen composition")
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
QUILEM writes random DNA or RNA sequences to a text file. The user sets the
share of a, c, g and t in whole percent, the length of each sequence and the
number of sequences; each sequence becomes a record of a header line, the
sequence on one line and an empty line. Every record comes from one seeded
random source, so one seed gives byte-identical files.
.
The package holds the desktop program quilem and the command-line program
quilem-cli, which writes the same bytes from scripts and pipelines.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUILEM_BUILD_SHELL)
    # The window's fonts stand in for the designed ones with the same widths (shell/fonts.cpp):
    # Nimbus Sans and P052. Without them the fallback is wider and labels run into each other.
    # Help > Help hands the manual to xdg-open.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()
# quilem-cli loads libcrypto and htslib at run time, where the package's scan of the programs'
# libraries cannot see them.
get_property(loadedPackages GLOBAL PROPERTY QUILEM_LOADED_PACKAGES)
if(loadedPackages)
    list(PREPEND loadedPackages ${CPACK_DEBIAN_PACKAGE_DEPENDS})
    list(JOIN loadedPackages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quilem.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
