# The Debian packages: cpack -G DEB in the build folder writes one package for each part that a
# user may want alone, with the dependencies that dpkg-shlibdeps finds in its binaries.
# Included by the top CMakeLists.
#
#   quilem-cli      the command line (component cli): no Qt, only htslib, libcrypto and the C library
#   quilem          the desktop program (component desktop), which depends on quilem-cli
#   python3-quilem  the Python module (component python)

# Debian wants manual pages and changelogs compressed, and without a time stamp in the archive.
function(quilem_gzip source destination component)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    if(NOT TARGET gzip_${name})
        add_custom_command(OUTPUT ${compressed}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
            COMMAND gzip -9nc ${source} > ${compressed}
            DEPENDS ${source} VERBATIM)
        add_custom_target(gzip_${name} DEPENDS ${compressed})
        set_property(GLOBAL APPEND PROPERTY quilem_gzipped ${compressed})
    endif()
    install(FILES ${compressed} DESTINATION ${destination} COMPONENT ${component} ${ARGN})
endfunction()

set(quilemComponents cli)
if(QUILEM_BUILD_SHELL)
    list(APPEND quilemComponents desktop)
endif()
if(QUILEM_BUILD_PYTHON)
    list(APPEND quilemComponents python)
endif()

# Each package's own documentation folder holds its copyright and changelog, as Debian asks.
set(quilemPackageOf_cli quilem-cli)
set(quilemPackageOf_desktop quilem)
set(quilemPackageOf_python python3-quilem)
foreach(component ${quilemComponents})
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${quilemPackageOf_${component}})
    quilem_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${docdir} ${component} RENAME changelog.gz)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${docdir} RENAME copyright COMPONENT ${component})
endforeach()

quilem_gzip(${PROJECT_SOURCE_DIR}/share/man/quilem-cli.1 ${CMAKE_INSTALL_MANDIR}/man1 cli)
if(QUILEM_BUILD_SHELL)
    quilem_gzip(${PROJECT_SOURCE_DIR}/share/man/quilem.1 ${CMAKE_INSTALL_MANDIR}/man1 desktop)
endif()
get_property(gzipped GLOBAL PROPERTY quilem_gzipped)
add_custom_target(gzipped_docs ALL DEPENDS ${gzipped})

set(QUILEM_PACKAGE_MAINTAINER "QUILEM developers <maintainers@quilem.org>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME quilem)
set(CPACK_PACKAGE_VENDOR "QUILEM developers")
set(CPACK_PACKAGE_CONTACT "${QUILEM_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${quilemComponents})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quilem)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quilem.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The first line of each description is its summary; the lines after it the long description.
set(quilemAbout [=[
QUILEM writes random DNA or RNA sequences: the user sets the share of a, c,
g and t, the length of each sequence and the number of sequences, or takes
them from a genome. Every record comes from one seeded random source, so one
seed gives byte-identical files on every machine and thread count.]=])

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quilem-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION "random nucleotide sequences of a chosen composition (command line)
${quilemAbout}
.
This package holds the command-line program quilem-cli, for scripts and
pipelines: FASTA and FASTQ, BGZF compression with its indexes, reports that
make a run again, threads, and a Snakemake workflow that spreads one run
over many jobs. It needs no graphical toolkit.")
# quilem-cli loads libcrypto and htslib at run time, where the package's scan of the program's
# libraries cannot see them.
get_property(loadedPackages GLOBAL PROPERTY QUILEM_LOADED_PACKAGES)
if(loadedPackages)
    list(JOIN loadedPackages ", " CPACK_DEBIAN_CLI_PACKAGE_DEPENDS)
endif()

if(QUILEM_BUILD_SHELL)
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME quilem)
    set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "random nucleotide sequences of a chosen composition (desktop program)
${quilemAbout}
.
This package holds the desktop program quilem, a window with the length,
the number of sequences and the four percentages, and its manual. It
depends on quilem-cli, so that installing it gives both programs.")
    # The window's fonts stand in for the designed ones with the same widths (shell/fonts.cpp):
    # Nimbus Sans and P052. Without them the fallback is wider and labels run into each other.
    # Help > Help hands the manual to xdg-open.
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "quilem-cli (= ${PROJECT_VERSION}), fonts-urw-base35")
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "xdg-utils")
endif()

if(QUILEM_BUILD_PYTHON)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-quilem)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION "random nucleotide sequences of a chosen composition (Python 3 module)
${quilemAbout}
.
This package holds the Python 3 module quilem: the same records as lists of
strings or numpy arrays, one-hot arrays in the shapes that deep-learning
libraries take, with the engine running on threads outside the
interpreter's lock.")
    # The module is built for one version of Python 3, the one this system runs.
    set(thisPython ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
    math(EXPR nextMinor "${Python3_VERSION_MINOR} + 1")
    # The module runs the command line's runs, which load libcrypto and htslib as quilem-cli does.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${thisPython}~), python3 (<< ${Python3_VERSION_MAJOR}.${nextMinor}), python3-numpy")
    if(loadedPackages)
        list(JOIN loadedPackages ", " loadedDepends)
        string(APPEND CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS ", ${loadedDepends}")
    endif()
    # The byte code that Python writes beside the module is compiled on install and removed
    # before removal, as for every Python package of Debian, so that a purge leaves nothing.
    configure_file(${PROJECT_SOURCE_DIR}/packaging/python3-quilem.postinst
                   ${CMAKE_BINARY_DIR}/packaging/python/postinst COPYONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/python3-quilem.prerm
                   ${CMAKE_BINARY_DIR}/packaging/python/prerm COPYONLY)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
        ${CMAKE_BINARY_DIR}/packaging/python/postinst ${CMAKE_BINARY_DIR}/packaging/python/prerm)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
