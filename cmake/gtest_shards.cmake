# quorvel_add_gtest(TARGET): registers a GoogleTest program with CTest as a few shards
# (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), each running its share of the cases in one process.
# One process per case costs a program start per case, which dominates under the sanitizers;
# a few shards keep the cases spread over the cores. Each shard prints every case it runs.
#
# The test program's own sources are compiled without optimisation and with GoogleTest as a
# precompiled header: their cost is the assertion macros' code, not run time, and the code
# under test keeps its libraries' flags. This roughly halves a test file's compile time.
set(QUORVEL_GTEST_SHARDS 8 CACHE STRING "CTest shards per GoogleTest program")

function(quorvel_add_gtest target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector>)
  target_compile_options(${target} PRIVATE -O0)
  math(EXPR last "${QUORVEL_GTEST_SHARDS} - 1")
  foreach(index RANGE 0 ${last})
    add_test(NAME ${target}.${index} COMMAND ${target})
    set_tests_properties(${target}.${index} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${QUORVEL_GTEST_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
