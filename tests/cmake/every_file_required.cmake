# Every file of the build is named and required: a missing one fails the
# configure instead of leaving a smaller program and a green run.
#
#   cmake -DSOURCE_DIR=… -DBUILD_DIR=… -DWORK_DIR=… -DGENERATOR=… [-DC_COMPILER=… -DCXX_COMPILER=…]
#         -P every_file_required.cmake
#
# A copy of the source tree is configured whole, with the tests and the
# benchmarks, and its build system is asked (CMake's file API) what it is
# made of:
#   - every C or C++ file below src/, tests/ and bench/ is a source of a target;
#   - every CMakeLists.txt and .cmake file is read by the configure;
#   - every tests/…/*_test.sh is the command of a registered test;
#   - no CMake code of the project decides by whether a file or a target is
#     there (if(EXISTS …), if(TARGET …), include(… OPTIONAL), a glob over the
#     source folders): that is how a deleted file goes unnoticed.
# Then the CMake files are taken away in rounds, all that are left at once:
# each round's configure must fail and name, by its path, the ones whose
# parent is still there, until every one has been named.
cmake_minimum_required(VERSION 3.25)

foreach(setting SOURCE_DIR BUILD_DIR WORK_DIR GENERATOR)
  if(NOT ${setting})
    message(FATAL_ERROR "every_file_required.cmake needs -D${setting}=…")
  endif()
endforeach()

set(copy ${WORK_DIR}/source)
set(build ${WORK_DIR}/build)
set(stash ${WORK_DIR}/stash)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${copy} ${stash})

set(problems "")
macro(problem text)
  string(APPEND problems "\n  ${text}")
endmacro()

# ---- the copy: the tree without its version control and build folders ----
file(REAL_PATH ${BUILD_DIR} build_dir_real)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry IN LISTS entries)
  file(REAL_PATH ${SOURCE_DIR}/${entry} entry_real)
  if(entry MATCHES "^[.]" OR entry_real STREQUAL build_dir_real OR EXISTS ${SOURCE_DIR}/${entry}/CMakeCache.txt)
    continue()
  endif()
  file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${copy})
endforeach()

set(configure ${CMAKE_COMMAND} -S ${copy} -B ${build} -G ${GENERATOR} -DBUILD_TESTING=ON -DTARNVEL_BENCH=ON)
if(C_COMPILER)
  list(APPEND configure -DCMAKE_C_COMPILER=${C_COMPILER})
endif()
if(CXX_COMPILER)
  list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()

# ---- the whole tree, asked what it is made of ----
file(GLOB_RECURSE cmake_files RELATIVE ${copy} ${copy}/CMakeLists.txt ${copy}/*.cmake)
file(WRITE ${build}/.cmake/api/v1/query/codemodel-v2 "")
file(WRITE ${build}/.cmake/api/v1/query/cmakeFiles-v1 "")
set(trace ${WORK_DIR}/trace.json)
set(trace_sources "")
foreach(cmake_file IN LISTS cmake_files)
  list(APPEND trace_sources --trace-source=${copy}/${cmake_file})
endforeach()
execute_process(COMMAND ${configure} --trace-expand --trace-format=json-v1 ${trace_sources}
    --trace-redirect=${trace}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the whole tree does not configure (${result}):\n${output}")
endif()

file(GLOB index ${build}/.cmake/api/v1/reply/index-*.json)
file(READ ${index} index)
string(JSON codemodel_file GET ${index} reply codemodel-v2 jsonFile)
string(JSON cmake_files_file GET ${index} reply cmakeFiles-v1 jsonFile)
set(reply ${build}/.cmake/api/v1/reply)

# The sources the targets name, relative to the top of the tree.
set(named_sources "")
file(READ ${reply}/${codemodel_file} codemodel)
string(JSON target_count LENGTH ${codemodel} configurations 0 targets)
math(EXPR last_target "${target_count} - 1")
foreach(t RANGE ${last_target})
  string(JSON target_file GET ${codemodel} configurations 0 targets ${t} jsonFile)
  file(READ ${reply}/${target_file} target)
  string(JSON source_count ERROR_VARIABLE no_sources LENGTH ${target} sources)
  if(no_sources OR source_count EQUAL 0)
    continue()
  endif()
  math(EXPR last_source "${source_count} - 1")
  foreach(s RANGE ${last_source})
    string(JSON path GET ${target} sources ${s} path)
    list(APPEND named_sources ${path})
  endforeach()
endforeach()

set(read_cmake_files "")
file(READ ${reply}/${cmake_files_file} cmake_files_reply)
string(JSON input_count LENGTH ${cmake_files_reply} inputs)
math(EXPR last_input "${input_count} - 1")
foreach(i RANGE ${last_input})
  string(JSON path GET ${cmake_files_reply} inputs ${i} path)
  list(APPEND read_cmake_files ${path})
endforeach()

file(GLOB_RECURSE sources RELATIVE ${copy}
  ${copy}/src/*.c ${copy}/src/*.cc ${copy}/src/*.cpp ${copy}/src/*.cxx
  ${copy}/tests/*.c ${copy}/tests/*.cc ${copy}/tests/*.cpp ${copy}/tests/*.cxx
  ${copy}/bench/*.c ${copy}/bench/*.cc ${copy}/bench/*.cpp ${copy}/bench/*.cxx)
foreach(source IN LISTS sources)
  if(NOT source IN_LIST named_sources)
    problem("${source} is a source of no target")
  endif()
endforeach()

set(registered "")
file(GLOB_RECURSE test_files ${build}/CTestTestfile.cmake)
foreach(test_file IN LISTS test_files)
  file(READ ${test_file} content)
  string(APPEND registered "${content}")
endforeach()

# A CMake file is read by the configure, or is the script a test runs (as this one is).
set(configure_files "")
foreach(cmake_file IN LISTS cmake_files)
  string(FIND "${registered}" "${copy}/${cmake_file}" at)
  if(cmake_file IN_LIST read_cmake_files)
    list(APPEND configure_files ${cmake_file})
  elseif(at EQUAL -1)
    problem("${cmake_file} is never read by the configure nor run by a test")
  endif()
endforeach()
file(GLOB_RECURSE test_scripts RELATIVE ${copy} ${copy}/tests/*_test.sh)
foreach(script IN LISTS test_scripts)
  string(FIND "${registered}" "${copy}/${script}" at)
  if(at EQUAL -1)
    problem("${script} is the command of no registered test")
  endif()
endforeach()

# The project's own commands as the configure ran them, one JSON object a
# line, with their arguments expanded.
string(REGEX REPLACE "([][+.*()^$?|])" "\\\\\\1" copy_pattern "${copy}")
file(STRINGS ${trace} calls REGEX "\"cmd\" *: *\"(if|elseif|while|include|file)\"")
foreach(call IN LISTS calls)
  string(REGEX MATCH "\"cmd\" *: *\"([a-z]+)\"" ignored "${call}")
  set(command ${CMAKE_MATCH_1})
  string(REGEX MATCH "\"args\" *: *\\[([^]]*)\\]" ignored "${call}")
  set(arguments "${CMAKE_MATCH_1}")
  string(REGEX MATCH "\"file\" *: *\"([^\"]*)\"" ignored "${call}")
  file(RELATIVE_PATH where ${copy} "${CMAKE_MATCH_1}")
  string(REGEX MATCH "\"line\" *: *([0-9]+)" ignored "${call}")
  string(APPEND where ":${CMAKE_MATCH_1}")
  if(command MATCHES "^(if|elseif|while)$")
    if(arguments MATCHES "\"(EXISTS|IS_DIRECTORY|IS_READABLE)\"")
      problem("${where}: ${command}(${arguments}) decides by whether a file is there")
    elseif(arguments MATCHES "\"TARGET\"")
      problem("${where}: ${command}(${arguments}) decides by whether a target is there")
    endif()
  elseif(command STREQUAL "include" AND arguments MATCHES "\"OPTIONAL\"")
    problem("${where}: include(${arguments}) leaves out a missing file")
  elseif(command STREQUAL "file" AND arguments MATCHES "^\"GLOB(_RECURSE)?\""
      AND arguments MATCHES "\"${copy_pattern}/(src|tests|bench)/")
    problem("${where}: file(${arguments}) takes whatever the source folders hold")
  endif()
endforeach()

# ---- the CMake files taken away, round by round ----
set(remaining ${configure_files})
list(REMOVE_ITEM remaining CMakeLists.txt)
set(round 0)
while(remaining)
  math(EXPR round "${round} + 1")
  foreach(cmake_file IN LISTS remaining)
    string(MAKE_C_IDENTIFIER ${cmake_file} stashed)
    file(RENAME ${copy}/${cmake_file} ${stash}/${stashed})
  endforeach()
  execute_process(COMMAND ${configure} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  foreach(cmake_file IN LISTS remaining)
    string(MAKE_C_IDENTIFIER ${cmake_file} stashed)
    file(RENAME ${stash}/${stashed} ${copy}/${cmake_file})
  endforeach()
  if(result EQUAL 0)
    list(JOIN remaining ", " missing)
    problem("the configure passed without ${missing}")
    break()
  endif()
  # A folder's missing CMakeLists.txt is named by its folder, an included file by itself.
  set(named "")
  foreach(cmake_file IN LISTS remaining)
    if(cmake_file MATCHES "(^|/)CMakeLists[.]txt$")
      get_filename_component(folder ${copy}/${cmake_file} DIRECTORY)
      string(FIND "${output}" "${folder}\n" at)
    else()
      string(FIND "${output}" "${copy}/${cmake_file}\n" at)
    endif()
    if(NOT at EQUAL -1)
      list(APPEND named ${cmake_file})
    endif()
  endforeach()
  if(NOT named)
    list(JOIN remaining ", " missing)
    problem("without ${missing} the configure failed but named none of them:\n${output}")
    break()
  endif()
  list(REMOVE_ITEM remaining ${named})
  list(LENGTH named count)
  message(STATUS "round ${round}: the configure failed and named each of the ${count} CMake files taken away")
endwhile()

list(LENGTH sources source_total)
list(LENGTH cmake_files cmake_total)
list(LENGTH test_scripts script_total)
if(problems)
  message(FATAL_ERROR "the build does not name and require every file:${problems}")
endif()
message(STATUS "${source_total} sources, ${cmake_total} CMake files and ${script_total} test scripts: "
  "each is named, and each CMake file is required")
