# One warning set for every target of the project. Designated initializers leave members to their
# defaults on purpose (the copy steps are written that way), which g++ 12 would flag.
function(talvex_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    -Wno-missing-field-initializers
    $<$<BOOL:${TALVEX_WERROR}>:-Werror>)
endfunction()

# A layer's static library from every source below its folder, less the folders named after
# EXCLUDE (built as libraries of their own).
function(talvex_layer target dir)
  cmake_parse_arguments(PARSE_ARGV 2 _layer "" "" "EXCLUDE")
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(_ex IN LISTS _layer_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "/${_ex}/")
  endforeach()
  if(NOT _srcs)  # a layer not yet grown still links
    set(_srcs ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${_srcs} "namespace { [[maybe_unused]] int ${target}_empty; }\n")
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  talvex_warnings(${target})
endfunction()
