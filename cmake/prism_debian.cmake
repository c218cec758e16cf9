# The Debian packages, made by `cpack -G DEB` in the build folder:
#   prism      the viewer, its media, menu entry and icons; its libraries by
#              name, as dpkg-shlibdeps finds them in the program, and the
#              Mesa drivers and the fonts it loads at run time
#   prism-dev  the headers, static libraries, CMake package and pkg-config
#              files, with the -dev packages of the libraries the layer links
set(CPACK_PACKAGE_NAME prism)
set(CPACK_PACKAGE_VENDOR "The Prism developers")
set(CPACK_PACKAGE_CONTACT "The Prism developers <prism@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive 3D viewer on a Direct3D 9 layer for GTK and OpenGL")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL viewer development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME prism)
set(CPACK_DEBIAN_VIEWER_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library names them: the EGL and GL drivers
# (llvmpipe is enough) and the metric-compatible face "Arial" falls back to.
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri, fonts-liberation, fontconfig")
set(CPACK_COMPONENT_VIEWER_DESCRIPTION
  "Prism shows a glazed ewer lit by a movable light, turned with the arrow keys,\n"
  "in a window with a menu and a Direct3D settings dialog. It runs on Prism's own\n"
  "Direct3D 9 / D3DX 9 layer over GTK 3 and OpenGL (EGL, Mesa).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME prism-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
list(JOIN PRISM_DEV_DEBIAN_DEPENDS ", " PRISM_DEV_DEBIAN_DEPENDS_TEXT)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${PRISM_DEV_DEBIAN_DEPENDS_TEXT}, libegl-mesa0, libgl1-mesa-dri, fonts-liberation, fontconfig")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "The Win32, Direct3D 9 and D3DX 9 layer of Prism and its application shell, for\n"
  "building Direct3D 9 programs of the shader-model-1-to-3 era on Linux: headers\n"
  "under /usr/include/prism, static libraries, the CMake package Prism and the\n"
  "pkg-config files prism and prism-winmain.")
include(CPack)
