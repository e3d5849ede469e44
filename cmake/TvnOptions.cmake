# Compiler settings shared by every target of the project.

add_library(tvn_options INTERFACE)
if(MSVC)
  target_compile_options(tvn_options INTERFACE /W4 /WX /permissive- /utf-8)
else()
  target_compile_options(tvn_options INTERFACE
    -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
endif()
target_include_directories(tvn_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# GCC 12 reports overlaps that cannot happen in std::string's inlined copies of optimised builds
# (its bug 105651), for example in "A" + std::to_string(i). Debug builds keep the warning, and
# their compile commands stay readable for clang-tidy, which does not know the option.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tvn_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()

if(WIN32)
  target_compile_definitions(tvn_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE
                                                   _WIN32_WINNT=0x0601)
endif()
if(MINGW)
  # The product loads into hosts that ship no MinGW runtime: link it statically.
  target_link_options(tvn_options INTERFACE -static -static-libgcc -static-libstdc++)
  # The SDK declares its COM interfaces without destructors (COM objects end through Release),
  # so every class that implements one would trip this warning.
  target_compile_options(tvn_options INTERFACE -Wno-non-virtual-dtor)
endif()

if(TVN_SANITIZE)
  list(JOIN TVN_SANITIZE "," _tvn_sanitizers)
  target_compile_options(tvn_options INTERFACE -fsanitize=${_tvn_sanitizers} -fno-omit-frame-pointer
                                               -fno-sanitize-recover=all)
  target_link_options(tvn_options INTERFACE -fsanitize=${_tvn_sanitizers})
endif()
