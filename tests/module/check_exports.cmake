# Checks the module's export table: the COM functions and the I/O module functions exported by
# their plain names, on Windows with their ordinals (1 to 29, in this order), and no C++ symbol of
# the module visible from outside.
# Called with -DMODULE=<module file> -DDUMP=<nm or objdump> -DWINDOWS=<ON|OFF>.
set(exports DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer
    GetInputDelay GetInputLineCount GetInputLineInfo GetModuleCount GetModuleID GetModuleName
    GetOutputLineCount GetOutputLineInfo GetStartInputCondition GetStartInputLine
    GetStopInputCondition GetStopInputLine InitModule IsModulePresent SetIOCallback
    SetInputCondition SetInputDelay SetInputLine SetOutputLine SetStartInputCondition
    SetStartInputLine SetStopInputCondition SetStopInputLine StartMonitoring StopMonitoring)

if(WINDOWS)
  execute_process(COMMAND ${DUMP} -p ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${DUMP} cannot read ${MODULE}")
  endif()
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${MODULE} has no export table")
  endif()
  string(SUBSTRING "${table}" ${start} -1 names)
  if(NOT table MATCHES "Ordinal Base[ \t]+1\n")
    message(FATAL_ERROR "the ordinals of ${MODULE} do not start at 1")
  endif()
  # Each entry reads "[index] name", the index counting from the ordinal base.
  set(index 0)
  foreach(name IN LISTS exports)
    math(EXPR ordinal "${index} + 1")
    string(REGEX MATCH "\\[ *${index}\\] ${name}\n" found "${names}")
    if(NOT found)
      message(FATAL_ERROR "${name} is not exported with ordinal ${ordinal}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  if(names MATCHES "\\] _Z")
    message(FATAL_ERROR "${MODULE} exports C++ symbols")
  endif()
else()
  execute_process(COMMAND ${DUMP} -D --defined-only ${MODULE} OUTPUT_VARIABLE table
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${DUMP} cannot read ${MODULE}")
  endif()
  foreach(name IN LISTS exports)
    if(NOT table MATCHES " T ${name}\n")
      message(FATAL_ERROR "${name} is not exported")
    endif()
  endforeach()
  if(table MATCHES " _Z")
    message(FATAL_ERROR "${MODULE} exports C++ symbols")
  endif()
endif()
