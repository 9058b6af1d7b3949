# quorvane_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library a subsystem folder; headers are included as "engine/core/X.h" from the source root.
function(quorvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# quorvane_game_library(name LINKS ...): the library of a game folder, made of
# every source in it but an entry point, linking the folders below it. While
# the folder holds no source yet it is an interface library of its links, so
# that the folders above may link it already.
function(quorvane_game_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    quorvane_library(${name} SOURCES ${sources} PUBLIC_LIBS ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# quorvane_sanitized_run(target): in the sanitizer build, the program runs
# under tools/sanitized-run, the one home of the sanitizers' options, however
# ctest is started.
function(quorvane_sanitized_run target)
  if(QUORVANE_SANITIZE)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/sanitized-run)
  endif()
endfunction()

# quorvane_test(name SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
function(quorvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # The tests' own code at -Og in the optimised build compiles a quarter
  # faster than at -O1; the libraries under test keep -O2.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-Og>")
  # Under the sanitizers they stay at -O0, which compiles them a third faster
  # than -Og.
  if(QUORVANE_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # Not position independent: CTest starts the program once a test case, and
  # a sanitized program's start-up spends a third of its time relocating
  # itself.
  target_link_options(${name} PRIVATE -no-pie)
  quorvane_sanitized_run(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# quorvane_bench(name SOURCES ... LIBS ...)
function(quorvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quorvane_test_folder(name LIBS ... [OWN_PROGRAM file ...]): one GoogleTest
# program `name` of every *Test.cpp in the current folder, so that a test file
# added later joins it by itself; CTest runs each test case in a process of its
# own. A file named in OWN_PROGRAM (one that replaces the global operator new,
# or whose fixture names clash with another file's) is a program of its own,
# named after the file, with the same libraries.
function(quorvane_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS;OWN_PROGRAM" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(file ${ARG_OWN_PROGRAM})
    get_filename_component(alone ${file} NAME_WE)
    list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/${alone}.cpp)
    quorvane_test(${alone} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${alone}.cpp LIBS ${ARG_LIBS})
  endforeach()
  quorvane_test(${name} SOURCES ${tests} LIBS ${ARG_LIBS})
  # Compiled six files a unit: each unit parses the shared headers once, and
  # a folder still gives two cores several units. The names in a file's
  # anonymous namespace are therefore unique within its folder.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  # A unit includes each test file once, so a test deriving from a fixture in
  # its file's anonymous namespace is no header's fault.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
endfunction()
