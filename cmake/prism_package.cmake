# Prism as a package: what `cmake --install` puts where, the CMake package
# Prism (Prism::platform, Prism::shell, Prism::shell_resources,
# Prism::winmain), the pkg-config files prism.pc and prism-winmain.pc, and
# the Debian packages prism and prism-dev (`cpack -G DEB`).
#
# Included by the top-level CMakeLists.txt after every target exists. The
# installed libraries are made from the objects of the build's own targets:
# libprism_platform.a holds the layer and every internal module it links,
# found by walking its link graph, so a module added later is packaged
# without a change here.
# On a multiarch system (Debian), libraries go where its tools look for them,
# lib/<triplet>, whatever the prefix.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${PRISM_ROOT}/cmake/prism_dependencies.cmake)

set(PRISM_INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR}/prism)
set(PRISM_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Prism)
set(PRISM_MEDIA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/prism)
set(PRISM_VIEWER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/prism)

# --- The layer's link graph ----------------------------------------------------

# The static and object libraries of this build that `root` links, itself
# first, and the outside libraries they link (names as written in
# target_link_libraries).
function(prism_link_closure root out_archives out_externals)
  set(queue ${root})
  set(seen "")
  set(archives "")
  set(externals "")
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    # Markers of links made from another folder than the target's own.
    if(item MATCHES "^::@" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    set(imported FALSE)
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
    endif()
    if(NOT TARGET ${item} OR imported)
      # Outside libraries; pkg-config's imported targets are only visible in
      # the folder that found them, so they are known here by name.
      list(APPEND externals "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      list(APPEND archives ${item})
      get_target_property(private_links ${item} LINK_LIBRARIES)
      list(APPEND links ${private_links})
    endif()
    list(FILTER links EXCLUDE REGEX "-NOTFOUND$")
    list(APPEND queue ${links})
  endwhile()
  set(${out_archives} ${archives} PARENT_SCOPE)
  set(${out_externals} ${externals} PARENT_SCOPE)
endfunction()

# The dependency table's keys that the outside libraries belong to, in the
# table's order; an outside library the table does not know stops the configure.
function(prism_dependency_keys externals out_keys)
  get_property(keys GLOBAL PROPERTY PRISM_PACKAGE_DEPENDENCIES)
  set(used "")
  foreach(external IN LISTS externals)
    set(known FALSE)
    foreach(key IN LISTS keys)
      get_property(pattern GLOBAL PROPERTY PRISM_DEPENDENCY_${key}_NAME)
      if(external MATCHES "${pattern}")
        list(APPEND used ${key})
        set(known TRUE)
        break()
      endif()
    endforeach()
    if(NOT known)
      message(FATAL_ERROR "prism_platform links '${external}', which cmake/prism_dependencies.cmake does not list; "
                          "add it there, so that the installed package finds it too")
    endif()
  endforeach()
  set(ordered "")
  foreach(key IN LISTS keys)
    if(key IN_LIST used)
      list(APPEND ordered ${key})
    endif()
  endforeach()
  set(${out_keys} ${ordered} PARENT_SCOPE)
endfunction()

# The CMake code that finds one dependency: in this folder now, and again in
# PrismConfig.cmake where a program finds Prism.
function(prism_dependency_find_code key out_code)
  get_property(find GLOBAL PROPERTY PRISM_DEPENDENCY_${key}_FIND)
  list(POP_FRONT find how)
  if(how STREQUAL "PKG")
    list(GET find 0 prefix)
    list(GET find 1 module)
    set(code "prism_find_pkg(${prefix} ${module})")
  else()
    list(JOIN find " " arguments)
    set(code "prism_find_package(${arguments})")
  endif()
  set(${out_code} "${code}" PARENT_SCOPE)
endfunction()

include(${PRISM_ROOT}/cmake/prism_find_dependency.cmake)

prism_link_closure(prism_platform PRISM_PLATFORM_ARCHIVES PRISM_PLATFORM_EXTERNALS)
prism_dependency_keys("${PRISM_PLATFORM_EXTERNALS}" PRISM_DEPENDENCY_KEYS)

set(PRISM_FIND_DEPENDENCIES "")
set(PRISM_PC_REQUIRES "")
set(PRISM_PC_LIBS "")
set(PRISM_DEV_DEBIAN_DEPENDS "")
foreach(key IN LISTS PRISM_DEPENDENCY_KEYS)
  prism_dependency_find_code(${key} code)
  cmake_language(EVAL CODE "${code}")
  string(APPEND PRISM_FIND_DEPENDENCIES "${code}\n")
  foreach(field PKGCONFIG LIBS DEBIAN)
    get_property(value_${field} GLOBAL PROPERTY PRISM_DEPENDENCY_${key}_${field})
  endforeach()
  list(APPEND PRISM_PC_REQUIRES ${value_PKGCONFIG})
  list(APPEND PRISM_PC_LIBS ${value_LIBS})
  list(APPEND PRISM_DEV_DEBIAN_DEPENDS ${value_DEBIAN})
endforeach()

# --- The installed libraries -------------------------------------------------

set(platform_objects "")
foreach(archive IN LISTS PRISM_PLATFORM_ARCHIVES)
  list(APPEND platform_objects $<TARGET_OBJECTS:${archive}>)
endforeach()
add_library(prism_platform_package STATIC ${platform_objects})
set_target_properties(prism_platform_package PROPERTIES
  OUTPUT_NAME prism_platform EXPORT_NAME platform LINKER_LANGUAGE CXX
  ARCHIVE_OUTPUT_DIRECTORY ${PRISM_BINARY_ROOT}/package)
target_include_directories(prism_platform_package INTERFACE
  $<BUILD_INTERFACE:${PRISM_ROOT}/platform/include> $<INSTALL_INTERFACE:${PRISM_INCLUDE_INSTALL_DIR}>)
target_link_libraries(prism_platform_package PRIVATE ${PRISM_PLATFORM_EXTERNALS})
target_compile_features(prism_platform_package INTERFACE cxx_std_20)
# A sanitizer build's libraries need the sanitizers' run time in the program.
set(PRISM_PACKAGE_LINK_OPTIONS "")
if(PRISM_SANITIZE)
  set(PRISM_PACKAGE_LINK_OPTIONS -fsanitize=address,undefined)
  target_link_options(prism_platform_package INTERFACE ${PRISM_PACKAGE_LINK_OPTIONS})
endif()

# The shell and the helpers beside it: every subsystem of the system but the scene.
add_library(prism_shell_package STATIC $<FILTER:$<TARGET_OBJECTS:prism_app>,EXCLUDE,/scene/[^/]*$>)
set_target_properties(prism_shell_package PROPERTIES
  OUTPUT_NAME prism_shell EXPORT_NAME shell LINKER_LANGUAGE CXX
  ARCHIVE_OUTPUT_DIRECTORY ${PRISM_BINARY_ROOT}/package)
target_include_directories(prism_shell_package INTERFACE
  $<BUILD_INTERFACE:${PRISM_ROOT}> $<INSTALL_INTERFACE:${PRISM_INCLUDE_INSTALL_DIR}>)
target_link_libraries(prism_shell_package PUBLIC prism_platform_package)

# The shell's stock resources (menu 141, accelerator table 113, the settings
# dialog 144), which register themselves when the program starts: one
# relocatable object, always linked whole, never a member of an archive.
set(PRISM_SHELL_RESOURCE_SOURCES
  ${PRISM_ROOT}/resources/accelerators_113.cpp
  ${PRISM_ROOT}/resources/dialog_144.cpp
  ${PRISM_ROOT}/resources/menu_141.cpp)
add_library(prism_shell_resource_objects OBJECT ${PRISM_SHELL_RESOURCE_SOURCES})
target_link_libraries(prism_shell_resource_objects PRIVATE prism_platform_headers prism_warnings)
set(PRISM_SHELL_RESOURCE_OBJECT ${PRISM_BINARY_ROOT}/package/prism_shell_resources.o)
add_custom_command(OUTPUT ${PRISM_SHELL_RESOURCE_OBJECT}
  COMMAND ${CMAKE_LINKER} -r -o ${PRISM_SHELL_RESOURCE_OBJECT} $<TARGET_OBJECTS:prism_shell_resource_objects>
  DEPENDS prism_shell_resource_objects $<TARGET_OBJECTS:prism_shell_resource_objects>
  COMMAND_EXPAND_LISTS
  COMMENT "Linking the shell's stock resources into one object")
add_custom_target(prism_shell_resource_object ALL DEPENDS ${PRISM_SHELL_RESOURCE_OBJECT})
add_library(prism_shell_resources INTERFACE)
set_target_properties(prism_shell_resources PROPERTIES EXPORT_NAME shell_resources)
target_link_libraries(prism_shell_resources INTERFACE
  $<BUILD_INTERFACE:${PRISM_SHELL_RESOURCE_OBJECT}>
  $<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${CMAKE_INSTALL_LIBDIR}/prism/prism_shell_resources.o>
  prism_platform_package)
add_dependencies(prism_shell_resources prism_shell_resource_object)

# WinMain's caller, for programs that start at WinMain.
add_library(prism_winmain STATIC ${PRISM_ROOT}/platform/entry/winmain_entry.cpp)
set_target_properties(prism_winmain PROPERTIES EXPORT_NAME winmain ARCHIVE_OUTPUT_DIRECTORY ${PRISM_BINARY_ROOT}/package)
target_link_libraries(prism_winmain PUBLIC prism_platform_package PRIVATE $<BUILD_INTERFACE:prism_warnings>)

# The same names inside this build, for a parent project that adds Prism with add_subdirectory.
foreach(name platform shell shell_resources winmain)
  if(TARGET prism_${name}_package)
    add_library(Prism::${name} ALIAS prism_${name}_package)
  else()
    add_library(Prism::${name} ALIAS prism_${name})
  endif()
endforeach()

# Installs FILE compressed (gzip -9n, as Debian ships documentation) into DESTINATION.
function(prism_install_gzipped file destination component)
  get_filename_component(name ${file} NAME)
  file(RELATIVE_PATH id ${PRISM_ROOT} ${file})
  string(MAKE_C_IDENTIFIER "${id}" id)
  set(gzipped ${PRISM_BINARY_ROOT}/package/gzipped/${id}/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PRISM_BINARY_ROOT}/package/gzipped/${id}
    COMMAND gzip -9 -n -c ${file} > ${gzipped}
    DEPENDS ${file}
    COMMENT "Compressing ${name}")
  add_custom_target(prism_gzip_${id} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# --- Install: the development files -------------------------------------------

install(TARGETS prism_platform_package prism_shell_package prism_shell_resources prism_winmain
  EXPORT PrismTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PRISM_SHELL_RESOURCE_OBJECT} DESTINATION ${CMAKE_INSTALL_LIBDIR}/prism COMPONENT development)
install(EXPORT PrismTargets NAMESPACE Prism:: DESTINATION ${PRISM_CMAKE_INSTALL_DIR} COMPONENT development)

# The published API's headers and the shell's, all under include/prism/, so a
# program's <windows.h> and <d3d9.h> are ours only where it asks for Prism.
install(DIRECTORY ${PRISM_ROOT}/platform/include/ DESTINATION ${PRISM_INCLUDE_INSTALL_DIR}
  COMPONENT development FILES_MATCHING PATTERN "*.h")
foreach(folder shell enumeration settings text mesh util)
  install(DIRECTORY ${PRISM_ROOT}/${folder}/ DESTINATION ${PRISM_INCLUDE_INSTALL_DIR}/${folder}
    COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "tests" EXCLUDE)
endforeach()

configure_package_config_file(${PRISM_ROOT}/cmake/PrismConfig.cmake.in ${PRISM_BINARY_ROOT}/package/PrismConfig.cmake
  INSTALL_DESTINATION ${PRISM_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${PRISM_BINARY_ROOT}/package/PrismConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PRISM_BINARY_ROOT}/package/PrismConfig.cmake ${PRISM_BINARY_ROOT}/package/PrismConfigVersion.cmake
  ${PRISM_ROOT}/cmake/prism_find_dependency.cmake
  DESTINATION ${PRISM_CMAKE_INSTALL_DIR} COMPONENT development)

# The pkg-config files name the prefix relative to their own folder, so an
# install into any prefix (or a copy of it) stays usable.
file(RELATIVE_PATH PRISM_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
list(JOIN PRISM_PC_REQUIRES " " PRISM_PC_REQUIRES)
list(APPEND PRISM_PC_LIBS ${PRISM_PACKAGE_LINK_OPTIONS})
list(JOIN PRISM_PC_LIBS " " PRISM_PC_LIBS)
configure_file(${PRISM_ROOT}/cmake/prism.pc.in ${PRISM_BINARY_ROOT}/package/prism.pc @ONLY)
configure_file(${PRISM_ROOT}/cmake/prism-winmain.pc.in ${PRISM_BINARY_ROOT}/package/prism-winmain.pc @ONLY)
install(FILES ${PRISM_BINARY_ROOT}/package/prism.pc ${PRISM_BINARY_ROOT}/package/prism-winmain.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# --- Install: the viewer -------------------------------------------------------

# The program itself goes to libexec/prism; bin/prism starts it in its media
# folder, where it opens hlsl.fx and finds the mesh and textures, as in the
# build folder. The program's own search order is left as it is.
install(TARGETS prism RUNTIME DESTINATION ${PRISM_VIEWER_INSTALL_DIR} COMPONENT viewer)
install(DIRECTORY ${PRISM_ROOT}/media/ DESTINATION ${PRISM_MEDIA_INSTALL_DIR} COMPONENT viewer PATTERN ".keep" EXCLUDE)
file(RELATIVE_PATH PRISM_BIN_TO_PREFIX /${CMAKE_INSTALL_BINDIR} /)
configure_file(${PRISM_ROOT}/cmake/prism_launcher.sh.in ${PRISM_BINARY_ROOT}/package/prism @ONLY)
install(PROGRAMS ${PRISM_BINARY_ROOT}/package/prism DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT viewer)
install(FILES ${PRISM_ROOT}/cmake/prism.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT viewer)
prism_install_gzipped(${PRISM_ROOT}/docs/prism.1 ${CMAKE_INSTALL_MANDIR}/man1 viewer)

add_subdirectory(${PRISM_ROOT}/tools/icon_png ${PRISM_BINARY_ROOT}/tools/icon_png)
set(PRISM_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_files "")
foreach(size IN LISTS PRISM_ICON_SIZES)
  set(icon ${PRISM_BINARY_ROOT}/package/icons/${size}x${size}/prism.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PRISM_BINARY_ROOT}/package/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env PRISM_PLATFORM=headless $<TARGET_FILE:prism_icon_png> ${size} ${icon}
    DEPENDS prism_icon_png
    COMMENT "Drawing the icon at ${size} x ${size}")
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT viewer)
endforeach()
add_custom_target(prism_icons ALL DEPENDS ${icon_files})

# --- The Debian packages ---------------------------------------------------------

if(PROJECT_IS_TOP_LEVEL)
  include(${PRISM_ROOT}/cmake/prism_debian.cmake)
endif()
