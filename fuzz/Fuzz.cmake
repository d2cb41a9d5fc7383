# The fuzz targets (fuzz/CMakeLists.txt), built by clang as a project of their own beside this
# build, and a short bounded run of each as a test. Left out where there is no clang.
find_program(VH_CLANGXX NAMES clang++-14 clang++)
if(NOT VH_CLANGXX)
  message(STATUS "fuzz: no clang++ here, the fuzz targets are left out")
  return()
endif()

include(ExternalProject)
set(VH_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(vh_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${VH_FUZZ_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VH_CLANGXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD OFF)

# Seconds each target is run by the tests; fuzz/run runs them long.
set(VORNHELM_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs in the tests")
foreach(target messages server_packet client_packet build_settings script)
  add_test(NAME fuzz.${target}
           COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run-target ${VH_FUZZ_DIR}/fuzz_${target}
                   ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target} ${VH_FUZZ_DIR}/found/${target}
                   -max_total_time=${VORNHELM_FUZZ_SECONDS})
  set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 120)
endforeach()
