# How Prism finds the libraries it links, the same way in its own build and
# in PrismConfig.cmake: each call makes the imported targets the layer's
# libraries name (PkgConfig::GTK3, glslang::glslang, ...) in the calling
# folder, or adds the library to PRISM_MISSING_DEPENDENCIES.

# A library found through pkg-config, as PkgConfig::<prefix>.
function(prism_find_pkg prefix module)
  if(TARGET PkgConfig::${prefix})
    return()
  endif()
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  endif()
  if(NOT TARGET PkgConfig::${prefix})
    set(PRISM_MISSING_DEPENDENCIES ${PRISM_MISSING_DEPENDENCIES} "${module} (pkg-config)" PARENT_SCOPE)
  endif()
endfunction()

# A library found through its CMake package or CMake's find module.
function(prism_find_package name)
  find_package(${name} QUIET ${ARGN})
  if(NOT ${name}_FOUND)
    set(PRISM_MISSING_DEPENDENCIES ${PRISM_MISSING_DEPENDENCIES} "${name} (CMake package)" PARENT_SCOPE)
  endif()
endfunction()
