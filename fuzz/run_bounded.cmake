# One bounded fuzz run as a test: FUZZER over SEEDS for RUNS inputs, new entries in SCRATCH.
# cmake -DFUZZER=... -DSCRATCH=... -DSEEDS=... -DRUNS=... -DINPUT_SECONDS=... -P run_bounded.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -timeout=${INPUT_SECONDS} -rss_limit_mb=3072 -print_final_stats=1
          "-artifact_prefix=${SCRATCH}/" "${SCRATCH}" "${SEEDS}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${status}); see the artifact in ${SCRATCH}")
endif()
