# The Debian package, built by `cpack -G DEB` in the build folder (scripts/package):
# kelsor_VERSION_ARCH.deb with everything `cmake --install` installs under /usr. Its dependencies
# are the libraries the two programs link, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelsor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelsor developers")
set(CPACK_PACKAGE_CONTACT "${KELSOR_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "substructure matrix of two sets of chemical structures")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelsor builds the S-matrix of two sets of small chemical structures: for every
substructure of one set and every molecule of the other it decides by
substructure search whether the substructure occurs, and writes the table of
0 and 1 to a text file. It reads MDL Molfiles and SD files, Lexiform files and
its own structure databases.

The desktop loads the two sets, draws them, follows the search with a progress
window that can cancel it, and balances chemical equations. The same
calculation runs unattended from a command file, with no window, watched
through progress, stop and semaphore files. kelsor-db builds structure
databases from large (also compressed) SD files and checks them. The Python
module kelsor gives the same calculation as numpy arrays and pandas frames.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(recommends "")
if(KELSOR_GUI_BUILT)
  # Qt finds its window system through a plugin that no library names.
  list(APPEND recommends "qt6-qpa-plugins")
endif()
if(KELSOR_PYTHON_BUILT)
  # The Python module is built for one Python version and answers numpy arrays; pandas gives the
  # frames and Dask the cluster runs.
  list(APPEND recommends "python3 (>= ${KELSOR_PYTHON_VERSION})" "python3 (<< ${KELSOR_PYTHON_NEXT_VERSION})"
       "python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pandas, python3-distributed")
endif()
list(JOIN recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

include(CPack)
