# Libraries from the distribution. The Windows cross build cannot search the host's /usr/include
# (it would pick up glibc headers), so header-only libraries are exposed to it through a folder
# that holds just their include trees.

find_package(Threads REQUIRED)

function(tvn_header_only_library target header_dir)
  if(NOT EXISTS /usr/include/${header_dir})
    message(FATAL_ERROR "/usr/include/${header_dir} is missing: run scripts/install-deps.sh")
  endif()
  set(shim ${CMAKE_BINARY_DIR}/third-party-include/${target})
  file(MAKE_DIRECTORY ${shim})
  if(NOT EXISTS ${shim}/${header_dir})
    file(CREATE_LINK /usr/include/${header_dir} ${shim}/${header_dir} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${shim})
endfunction()

tvn_header_only_library(tvn_json nlohmann)
tvn_header_only_library(tvn_cli11 CLI)
