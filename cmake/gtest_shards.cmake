# quorvel_add_gtest(TARGET): registers a GoogleTest program with CTest as a few shards
# (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), each running its share of the cases in one process.
# One process per case costs a program start per case, which dominates under the sanitizers;
# a few shards keep the cases spread over the cores. Each shard prints every case it runs.
set(QUORVEL_GTEST_SHARDS 8 CACHE STRING "CTest shards per GoogleTest program")

function(quorvel_add_gtest target)
  math(EXPR last "${QUORVEL_GTEST_SHARDS} - 1")
  foreach(index RANGE 0 ${last})
    add_test(NAME ${target}.${index} COMMAND ${target})
    set_tests_properties(${target}.${index} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${QUORVEL_GTEST_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
