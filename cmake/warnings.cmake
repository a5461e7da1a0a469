# Compiler warnings, set on each of the project's own targets rather than on
# the whole build, so that a target whose code is ready for them can take
# stricter ones (tarnvel_strict_warnings) without the others failing.
set(TARNVEL_WARNINGS -Wall -Wextra)
# g++ 12 at -O3 reports overlapping copies inside std::string concatenation
# that cannot happen (its bug 105329); the warning is noise there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TARNVEL_WARNINGS -Wno-restrict)
endif()
if(TARNVEL_WERROR)
  list(APPEND TARNVEL_WARNINGS -Werror)
endif()
set(TARNVEL_STRICT_WARNINGS -Wshadow -Wconversion)

# Marks targets that compile clean with the stricter warnings as well.
function(tarnvel_strict_warnings)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY TARNVEL_STRICT_WARNINGS ON)
  endforeach()
endfunction()

# Gives every target that compiles code below DIRECTORY its warnings. Run once,
# after the last target is defined, so that no target is missed, whoever adds it.
function(tarnvel_apply_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE ${TARNVEL_WARNINGS})
      get_target_property(strict ${target} TARNVEL_STRICT_WARNINGS)
      if(strict)
        target_compile_options(${target} PRIVATE ${TARNVEL_STRICT_WARNINGS})
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tarnvel_apply_warnings(${subdirectory})
  endforeach()
endfunction()
