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

# LLVM's linker where it is there (scripts/install-deps.sh installs it): it
# links a test in a third of GNU ld's time, and a build links about a hundred.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUILLET_HAVE_LLD)
option(QUILLET_LLD "Link with lld" ${QUILLET_HAVE_LLD})
if(QUILLET_LLD)
  target_link_options(quillet_options INTERFACE -fuse-ld=lld)
endif()

# quillet_add_test(NAME name LABEL unit|ui|e2e SOURCES ... LIBS ... [QTEST]
#                  [SINGLE_THREAD] [NO_PCH] [PARTS n])
# GoogleTest executables are registered whole (one ctest entry each) so that
# a suite's shared fixtures start once; Qt Test executables likewise.
# PARTS n: a long suite (it mostly waits on the module's settle times) is n
# ctest entries name_1 ... name_n that run at once, each a share of its cases:
# GoogleTest's own sharding, or for Qt Test tests/support/qtest-part.sh, which
# deals the test functions' data rows out in turn. Each case runs in one part
# and a case added later runs too.
# The ThreadSanitizer pass builds and runs only the tests labelled "threads":
# every test but those marked SINGLE_THREAD, which start no thread of ours
# (no open port, simulator host, playing picture or quillet-sim process).
# NO_PCH: a source whose own macros before its includes matter.
function(quillet_add_test)
  cmake_parse_arguments(T "QTEST;SINGLE_THREAD;NO_PCH" "NAME;LABEL;TIMEOUT;PARTS" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE quillet_options quillet_test_common quillet_test_exit
    ${T_LIBS})
  if(T_QTEST)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock)
  endif()
  if(QUILLET_PCH AND NOT T_NO_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM quillet_test_pch)
    # AUTOMOC's mocs_compilation.cpp is empty for a test (its source includes
    # its own moc); loading the precompiled header into it cost half a second.
    set_source_files_properties(
      ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(labels ${T_LABEL})
  if(NOT T_SINGLE_THREAD)
    list(APPEND labels threads)
    add_dependencies(quillet_threaded_tests ${T_NAME})
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
  if(NOT T_PARTS OR T_PARTS LESS 2)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
      LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
    return()
  endif()
  foreach(part RANGE 1 ${T_PARTS})
    set(name ${T_NAME}_${part})
    if(T_QTEST)
      add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/qtest-part.sh
        $<TARGET_FILE:${T_NAME}> ${part} ${T_PARTS})
      set(part_environment "${environment}")
    else()
      add_test(NAME ${name} COMMAND ${T_NAME})
      math(EXPR index "${part} - 1")
      set(part_environment "${environment};GTEST_TOTAL_SHARDS=${T_PARTS};GTEST_SHARD_INDEX=${index}")
    endif()
    set_tests_properties(${name} PROPERTIES
      LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${part_environment}")
  endforeach()
endfunction()

# Precompiled headers. Most of a build is the compiler reading the Qt Widgets,
# GoogleTest and standard headers again for each of the many small sources;
# parsed once per target group instead, a pass builds in far less time.
# GCC uses a precompiled header only if every macro it tests is defined as
# when it was made (-Winvalid-pch says when not): the tests' header holds
# QtTest only because tests/CMakeLists.txt undefines QT_TESTCASE_SOURCEDIR
# and QT_TESTCASE_BUILDDIR, which differ from folder to folder.
# Off, every source is compiled on its own includes (a check for a missing one).
option(QUILLET_PCH "Precompile the Qt, GoogleTest and standard headers" ON)
set(QUILLET_PCH_CORE
  <QByteArray> <QByteArrayView> <QString> <QStringList> <QList> <QObject>
  <QCoreApplication> <QDateTime> <QDir> <QFile> <QRegularExpression> <QTimer>
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map>
  <memory> <mutex> <optional> <string> <thread> <vector>)
set(QUILLET_PCH_WIDGETS ${QUILLET_PCH_CORE}
  <QApplication> <QWidget> <QPushButton> <QLineEdit> <QLabel> <QPlainTextEdit>
  <QCheckBox> <QComboBox> <QTableView> <QTabBar> <QProgressBar> <QKeyEvent>
  <QPainter>)

