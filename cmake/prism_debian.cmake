# The Debian packages, made by `cpack -G DEB` in the build folder:
#   prism      the viewer, its media, menu entry and icons; its libraries by
#              name, as dpkg-shlibdeps finds them in the program, and the
#              Mesa drivers and the fonts it loads at run time
#   prism-dev  the headers, static libraries, CMake package and pkg-config
#              files, with the -dev packages of the libraries the layer links
set(CPACK_PACKAGE_NAME prism)
set(CPACK_PACKAGE_VENDOR "The Prism developers")
set(PRISM_PACKAGE_CONTACT "The Prism developers <prism@localhost>" CACHE STRING "Maintainer of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${PRISM_PACKAGE_CONTACT}")
# Each package's synopsis is the first line of its component's description.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL viewer development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The program without its debugging information, as Debian ships programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME prism)
set(CPACK_DEBIAN_VIEWER_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library names them: libepoxy's EGL and GL
# dispatch libraries, the Mesa drivers behind them (llvmpipe is enough) and
# the metric-compatible face "Arial" falls back to.
set(PRISM_RUNTIME_DEBIAN_DEPENDS "libegl1, libgl1, libegl-mesa0, libgl1-mesa-dri, fonts-liberation, fontconfig")
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "${PRISM_RUNTIME_DEBIAN_DEPENDS}")
string(CONCAT CPACK_COMPONENT_VIEWER_DESCRIPTION
  "Interactive 3D viewer on a Direct3D 9 layer for GTK and OpenGL\n"
  "Prism shows a glazed ewer lit by a movable light, turned with the arrow keys,\n"
  "in a window with a menu and a Direct3D settings dialog. It runs on Prism's own\n"
  "Direct3D 9 / D3DX 9 layer over GTK 3 and OpenGL (EGL, Mesa).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME prism-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
list(JOIN PRISM_DEV_DEBIAN_DEPENDS ", " PRISM_DEV_DEBIAN_DEPENDS_TEXT)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${PRISM_DEV_DEBIAN_DEPENDS_TEXT}, ${PRISM_RUNTIME_DEBIAN_DEPENDS}")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Direct3D 9 and D3DX 9 layer for Linux, with an application shell\n"
  "The Win32, Direct3D 9 and D3DX 9 layer of Prism and its application shell, for\n"
  "building Direct3D 9 programs of the shader-model-1-to-3 era on Linux: headers\n"
  "under /usr/include/prism, static libraries, the CMake package Prism and the\n"
  "pkg-config files prism and prism-winmain.")
# Each package's changelog, as Debian wants it of a native package.
string(TIMESTAMP PRISM_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(package prism prism-dev)
  if(package STREQUAL "prism")
    set(component viewer)
  else()
    set(component development)
  endif()
  set(PRISM_CHANGELOG_PACKAGE ${package})
  configure_file(${PRISM_ROOT}/cmake/debian_changelog.in ${PRISM_BINARY_ROOT}/package/doc/${package}/changelog @ONLY)
  prism_install_gzipped(${PRISM_BINARY_ROOT}/package/doc/${package}/changelog ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} ${component})
endforeach()

include(CPack)
