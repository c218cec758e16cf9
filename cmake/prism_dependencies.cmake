# The libraries outside Prism that the layer links, and how an installed
# Prism finds each one again: the CMake package (PrismConfig.cmake), the
# pkg-config file (prism.pc) and the Debian development package (prism-dev)
# all come from this table. A library the layer starts to link must be added
# here; configuring fails, naming it, until it is.
#
# prism_package_dependency(NAME <target regex>
#   FIND <how PrismConfig.cmake finds it: "PKG <prefix> <module>" or "PACKAGE <name> [CONFIG]">
#   PKGCONFIG <pkg-config modules for prism.pc's Requires>
#   LIBS <linker flags for prism.pc's Libs, where no pkg-config module covers it>
#   DEBIAN <the Debian packages that bring it to a program built on Prism>)
set(PRISM_PACKAGE_DEPENDENCIES "")
function(prism_package_dependency key)
  cmake_parse_arguments(D "" "NAME" "FIND;PKGCONFIG;LIBS;DEBIAN" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PRISM_PACKAGE_DEPENDENCIES ${key})
  foreach(field NAME FIND PKGCONFIG LIBS DEBIAN)
    set_property(GLOBAL PROPERTY PRISM_DEPENDENCY_${key}_${field} "${D_${field}}")
  endforeach()
endfunction()

prism_package_dependency(gtk NAME "^PkgConfig::GTK3$" FIND PKG GTK3 gtk+-3.0 PKGCONFIG gtk+-3.0 DEBIAN libgtk-3-dev)
prism_package_dependency(x11 NAME "^PkgConfig::X11$" FIND PKG X11 x11 PKGCONFIG x11 DEBIAN libx11-dev)
prism_package_dependency(pangocairo NAME "^PkgConfig::PANGOCAIRO$" FIND PKG PANGOCAIRO pangocairo PKGCONFIG pangocairo
                         DEBIAN libpango1.0-dev)
prism_package_dependency(fontconfig NAME "^PkgConfig::FONTCONFIG$" FIND PKG FONTCONFIG fontconfig PKGCONFIG fontconfig
                         DEBIAN libfontconfig-dev)
prism_package_dependency(harfbuzz NAME "^PkgConfig::HARFBUZZ$" FIND PKG HARFBUZZ harfbuzz PKGCONFIG harfbuzz
                         DEBIAN libharfbuzz-dev)
prism_package_dependency(epoxy NAME "^PkgConfig::EPOXY$" FIND PKG EPOXY epoxy PKGCONFIG epoxy DEBIAN libepoxy-dev)
prism_package_dependency(egl NAME "^PkgConfig::EGL$" FIND PKG EGL egl PKGCONFIG egl DEBIAN libegl-dev)
prism_package_dependency(spirv_cross NAME "^PkgConfig::PRISM_SPVC$" FIND PKG PRISM_SPVC spirv-cross-c-shared
                         PKGCONFIG spirv-cross-c-shared DEBIAN libspirv-cross-c-shared-dev)
# Debian's glslang.pc lists the compiler's libraries but not the default
# resource limits, which only its CMake package names; and that CMake
# package also checks for the programs of glslang-tools.
prism_package_dependency(glslang NAME "^glslang::" FIND PACKAGE glslang CONFIG PKGCONFIG spirv glslang
                         LIBS -lglslang-default-resource-limits DEBIAN glslang-dev glslang-tools)
prism_package_dependency(meshoptimizer NAME "^meshoptimizer::" FIND PACKAGE meshoptimizer CONFIG
                         LIBS -lmeshoptimizer DEBIAN libmeshoptimizer-dev)
prism_package_dependency(jpeg NAME "^JPEG::JPEG$" FIND PACKAGE JPEG PKGCONFIG libjpeg DEBIAN libjpeg-dev)
prism_package_dependency(zlib NAME "^ZLIB::ZLIB$" FIND PACKAGE ZLIB PKGCONFIG zlib DEBIAN zlib1g-dev)
prism_package_dependency(threads NAME "^Threads::Threads$" FIND PACKAGE Threads LIBS -pthread)
