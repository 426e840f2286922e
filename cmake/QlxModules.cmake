# Shared compile settings: warnings, and float rules that keep seeded generation identical on every machine.
add_library(qlx_options INTERFACE)
target_compile_options(qlx_options INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter
  -ffp-contract=off -fno-fast-math)
# GCC 12's optimiser reports overlapping copies inside libstdc++'s own string concatenation ("accessing
# 9223372036854775810 or more bytes") where none can happen; the optimised builds only, where it fires.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qlx_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
target_include_directories(qlx_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(qlx_options INTERFACE
  QLX_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
  QLX_STREAMING_ASSETS_DIR="${PROJECT_BINARY_DIR}/StreamingAssets")
if(QLX_SANITIZE)
  target_compile_options(qlx_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qlx_options INTERFACE -fsanitize=address,undefined)
endif()
# Debug builds link dozens of test executables, each carrying its full debug information: compressed, a test
# build takes a few gigabytes less disk.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" QLX_LINKER_COMPRESSES_DEBUG)
if(QLX_LINKER_COMPRESSES_DEBUG)
  target_link_options(qlx_options INTERFACE $<$<CONFIG:Debug>:-Wl,--compress-debug-sections=zlib>)
endif()
# A position-independent test executable carries a relocation for every pointer the sanitizers' tables hold, a
# fifth of its size; the test executables are never loaded at a random address on purpose.
check_linker_flag(CXX "-no-pie" QLX_LINKER_NO_PIE)
if(QLX_LINKER_NO_PIE)
  target_link_options(qlx_options INTERFACE $<$<CONFIG:Debug>:-no-pie>)
endif()
# The objects and archives of a test build are as large again: several engineers' worktrees share one disk.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-gz" QLX_COMPILER_COMPRESSES_DEBUG)
if(QLX_COMPILER_COMPRESSES_DEBUG)
  target_compile_options(qlx_options INTERFACE $<$<CONFIG:Debug>:-gz>)
endif()
if(QLX_FUZZ)
  # Coverage feedback for libFuzzer in every library; only the fuzz executables link the fuzzer's main. clang 14
  # cannot emit UBSan's function-type check together with coverage in coroutine bodies, so that one check is off.
  target_compile_options(qlx_options INTERFACE -fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

# add_subdirectory for every direct child of ROOT that has a CMakeLists.txt, in name order.
function(qlx_add_module_dirs root)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${PROJECT_SOURCE_DIR}/${root}" "${PROJECT_SOURCE_DIR}/${root}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${root}/${child}/CMakeLists.txt")
      add_subdirectory("${root}/${child}")
    endif()
  endforeach()
endfunction()

# qlx_module(NAME DEPS <public libs> PRIVATE <private libs>)
# A static library of every .cpp below the calling folder.
function(qlx_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    # A module whose first sources are still being written: header-only until then.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE qlx_options ${M_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qlx_options ${M_DEPS} PRIVATE ${M_PRIVATE})
endfunction()

# qlx_test(NAME [SERIAL] LIBS <libs>)
# One GoogleTest executable of every .cpp below the calling folder; each test case is a CTest test.
# SERIAL: the tests run alone, for whole-app runs paced in real time that a busy machine would throw off.
function(qlx_test name)
  cmake_parse_arguments(T "SERIAL" "" "LIBS" ${ARGN})
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE qlx_options ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;QLX_TEST=1"
      TIMEOUT 300
      RUN_SERIAL ${serial})
endfunction()

# qlx_bench(NAME LIBS <libs>): one Google Benchmark executable of every .cpp below the calling folder.
function(qlx_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE qlx_options ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qlx_write_target_graph(PATH): every target of the build with its folder, sources and link lists, one per line
# (name, type, folder, sources, link libraries, interface link libraries; tab-separated, lists ';'-separated).
# scripts/check-layering reads it, so a new module is covered as soon as CMake knows it.
function(qlx_write_target_graph path)
  set(text "")
  set(dirs "${PROJECT_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(folder ${target} SOURCE_DIR)
      set(values "")
      foreach(property SOURCES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(value ${target} ${property})
        if(NOT value)
          set(value "")
        endif()
        string(APPEND values "\t${value}")
      endforeach()
      string(APPEND text "${target}\t${type}\t${folder}${values}\n")
    endforeach()
  endwhile()
  file(WRITE "${path}.tmp" "${text}")
  file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.tmp")
endfunction()
