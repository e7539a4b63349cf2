# AddressSanitizer (leak checking included) and UndefinedBehaviorSanitizer for every native
# target (QUILLORA_SANITIZE=ON, as scripts/test and CI build). Undefined behaviour stops the
# program like an address error does, so a test cannot pass over it. Qt and the other system
# libraries are not instrumented; the options tests run with (QUILLORA_TEST_ENVIRONMENT, set below) keep that
# from reporting false positives.
include_guard(GLOBAL)

set(QUILLORA_TEST_ENVIRONMENT "")
set(QUILLORA_TEST_CODE_FLAGS "")
set(QUILLORA_LIBRARY_CODE_FLAGS "")
if(NOT QUILLORA_SANITIZE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUILLORA_SANITIZE needs Clang (configure with clang++-16)")
endif()

# Compiled for the tests, not for release: -O1 is what the sanitizers' authors advise (reports
# stay exact, the code is still fast enough), and line tables are all a sanitizer stack trace
# needs for file and line, at a fraction of the compile, link and disk cost of full debug
# information. Benchmarks build optimised in their own folder (scripts/bench).
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
endforeach()
# The tests' own code (test bodies, scripted fakes, the benchmarks the test build only compiles)
# is not optimised: it is about half of what the build compiles, the optimiser takes most of each
# of its compiler runs, and the tests spend their time elsewhere, in the product's libraries and
# the fake server, which stay at -O1. The sanitizers report as exactly at -O0.
set(QUILLORA_TEST_CODE_FLAGS -O0)
# The libraries (the product's and the tests' support, through the helpers of Quillora.cmake)
# inline only what asks to be inlined (class bodies, `inline`): at -O1 under the sanitizers the
# inliner copies instrumented bodies into every caller and the optimiser then works through each
# copy, about a third of a library batch's compile time. A report's frames still name every
# function and line. Fuzzing builds (scripts/fuzz) keep the inliner: they run the code millions
# of times and compile it once.
if(NOT QUILLORA_FUZZ_COVERAGE)
  set(QUILLORA_LIBRARY_CODE_FLAGS -fno-inline-functions)
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
# AddressSanitizer checks each memory access through a call into its runtime instead of a
# copy of the shadow check at every load and store: the same reports (file and line of the
# access, the same stacks), with far less code for the optimiser and the code generator to
# work through: about an eighth less compile time over the largest batches. Fuzzing builds keep
# the checks inline: they run the code millions of times.
if(NOT QUILLORA_FUZZ_COVERAGE)
  add_compile_options(-fsanitize-address-outline-instrumentation)
endif()
add_link_options(-fsanitize=address,undefined)
if(QUILLORA_FUZZ_COVERAGE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(QUILLORA_SYMBOLIZER NAMES llvm-symbolizer-16 llvm-symbolizer
             HINTS /usr/lib/llvm-16/bin)
set(asan "detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1")
string(APPEND asan ":check_initialization_order=1:strict_init_order=1")
set(lsan "print_suppressions=0")
set(ubsan "halt_on_error=1:print_stacktrace=1")
set(QUILLORA_TEST_ENVIRONMENT
  "ASAN_OPTIONS=${asan}" "LSAN_OPTIONS=${lsan}" "UBSAN_OPTIONS=${ubsan}")
if(QUILLORA_SYMBOLIZER)
  list(APPEND QUILLORA_TEST_ENVIRONMENT "ASAN_SYMBOLIZER_PATH=${QUILLORA_SYMBOLIZER}")
endif()
