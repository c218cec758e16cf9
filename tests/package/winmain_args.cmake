# Runs winmain_echo (PROGRAM) with arguments that need quoting and checks
# what its WinMain was handed and that its return value is the exit code.
execute_process(COMMAND ${PROGRAM} plain "two words" "" tab\there
  OUTPUT_VARIABLE out RESULT_VARIABLE code)
set(expected "instance=module previous=null show=1 line=[plain \"two words\" \"\" \"tab\there\"]\n")
if(NOT out STREQUAL expected OR NOT code EQUAL 7)
  message(FATAL_ERROR "expected exit 7 and\n${expected}came exit ${code} and\n${out}")
endif()
execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out)
if(NOT out STREQUAL "instance=module previous=null show=1 line=[]\n")
  message(FATAL_ERROR "without arguments, expected an empty command line, came\n${out}")
endif()
