# Helpers shared by every test folder.
find_package(GTest REQUIRED)

# kv527_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT s])
# One test executable, one ctest entry, run offscreen.
function(kv527_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV527_PORTS=;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# kv527_add_fuzz(NAME SOURCE target.cpp LIBS libs CORPUS dir [HEAP_LIMIT factor constant_mb])
# A libFuzzer target (clang, KV527_FUZZ=ON) and, with every compiler, a replay program
# that runs each file of the corpus through the same entry point as an ordinary test. The replay
# fails an input whose heap at its peak exceeds factor × its size + constant_mb (8 × + 64 MB
# unless given).
function(kv527_add_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS;HEAP_LIMIT" ${ARGN})
  if(NOT F_HEAP_LIMIT)
    set(F_HEAP_LIMIT 8 64)
  endif()
  add_executable(${name}_replay ${F_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS} kv527_heapcount)
  add_test(NAME ${name}_corpus COMMAND ${name}_replay --heap-limit ${F_HEAP_LIMIT} ${F_CORPUS})
  set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  if(KV527_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzz ${F_SOURCE})
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
  endif()
endfunction()
