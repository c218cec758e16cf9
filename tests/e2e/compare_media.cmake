# Runs the media generator into OUT and compares its files with the committed
# ones in MEDIA: the committed media must be exactly what the generator makes.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GEN} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "prism_mediagen failed: ${rc}")
endif()
foreach(name ewer.x ewer_glaze.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${MEDIA}/${name} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${name}: the committed file differs from the generator's output")
  endif()
endforeach()
