cmake_minimum_required(VERSION 3.25)
# Checks the release build of the Windows module: it imports only system DLLs and the camera
# SDK's Jai_Factory.dll (no MinGW runtime DLL), and carries no debug sections.
# Called with -DMODULE=<TvnJAI.dll> -DDUMP=<objdump>.
set(allowed advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll
            jai_factory.dll)

execute_process(COMMAND ${DUMP} -p ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DUMP} cannot read ${MODULE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
if(NOT imports)
  message(FATAL_ERROR "${MODULE} imports nothing")
endif()
foreach(entry IN LISTS imports)
  string(REPLACE "DLL Name: " "" name "${entry}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST allowed)
    message(FATAL_ERROR "${MODULE} imports ${name}, which a Windows machine does not have")
  endif()
endforeach()

execute_process(COMMAND ${DUMP} -h ${MODULE} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
if(failed OR sections MATCHES "\\.debug")
  message(FATAL_ERROR "${MODULE} carries debug sections")
endif()
