# One INTERFACE target carries the warnings, the Qt strictness macros and the
# sanitizer flags, so that no global flags are set.
add_library(quillet_options INTERFACE)
target_compile_options(quillet_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wformat=2)
target_compile_definitions(quillet_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_STRICT_ITERATORS)

if(QUILLET_ASAN)
  target_compile_options(quillet_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quillet_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUILLET_TSAN)
  target_compile_options(quillet_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quillet_options INTERFACE -fsanitize=thread)
endif()

# quillet_add_test(NAME name LABEL unit|ui|e2e SOURCES ... LIBS ... [QTEST])
# GoogleTest executables are registered whole (one ctest entry each) so that
# a suite's shared fixtures start once; Qt Test executables likewise.
function(quillet_add_test)
  cmake_parse_arguments(T "QTEST" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE quillet_options ${T_LIBS})
  if(T_QTEST)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
