# The tests of a build of tests/cross_scan, run through a command (the
# emulator or node): the scan's own cases, the fast path's, and its
# full-disk sweep in four shards (the slowest, run side by side). The cases
# of each kernel run for the target's own kernel alone: the portable and
# memchr kernels are the host's code, which the host's tests cover. A gtest
# filter that matches nothing passes too, so each must show its tests run.
function(wexaimgr_cross_scan_tests prefix program kernel)
  set(run ${ARGN} ${program})
  add_test(NAME ${prefix}_scan COMMAND ${run} --gtest_filter=MarkerBlocksModel.*:BlockKernels.*:Kernel/MarkerBlocks.*/${kernel})
  add_test(NAME ${prefix}_fast_path COMMAND ${run} --gtest_filter=Kernel/FastPath*/${kernel})
  set(tests ${prefix}_scan ${prefix}_fast_path)
  foreach(shard 0 1 2 3)
    add_test(NAME ${prefix}_full_disk_${shard}
      COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=${shard}
              ${run} --gtest_filter=Shares/FullDisk.*)
    list(APPEND tests ${prefix}_full_disk_${shard})
  endforeach()
  set_tests_properties(${tests} PROPERTIES TIMEOUT 300
                                          PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9]"
                                          FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endfunction()

# A test of that name that says why it skipped.
function(wexaimgr_cross_scan_skipped prefix why)
  add_test(NAME ${prefix}_scan COMMAND ${CMAKE_COMMAND} -E echo "SKIP ${why}")
  set_tests_properties(${prefix}_scan PROPERTIES TIMEOUT 60 SKIP_REGULAR_EXPRESSION "^SKIP ")
endfunction()
