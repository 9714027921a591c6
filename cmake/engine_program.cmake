# The engine's programs and compiles. Each program either links one compile of the engine sources
# (ENGINE, an object library from ostrel_engine_compile) or, when its definitions or options change
# the engine's code, compiles them afresh with those.
#
#   ostrel_engine_compile(<name> [SOURCES ...] [DEFINITIONS ...] [OPTIONS ...])
#   ostrel_engine_program(<name> [SOURCES ...] [ENGINE <compile>] [DEFINITIONS ...] [OPTIONS ...]
#                         [LINK_OPTIONS ...] [IN_BUILD_ROOT] [EXCLUDE_FROM_ALL])
#
# DEFINITIONS and OPTIONS apply to the program's own sources and, without ENGINE, to its compile of
# the engine (a compile's SOURCES, a part of the engine's, are all of them unless named);
# IN_BUILD_ROOT puts the program in the top of the build folder, beside ostrel.

# One compile of the engine sources, for the programs that share it.
function(ostrel_engine_compile name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEFINITIONS;OPTIONS")
  if(NOT arg_SOURCES)
    set(arg_SOURCES ${OSTREL_ENGINE_SOURCES})
  endif()
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${OSTREL_ENGINE_INCLUDE})
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${OSTREL_STRICT_WARNINGS} ${arg_OPTIONS})
endfunction()

# A program of the engine: its own sources, and the engine either linked from ENGINE or compiled afresh.
function(ostrel_engine_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "IN_BUILD_ROOT;EXCLUDE_FROM_ALL" "ENGINE"
                        "SOURCES;DEFINITIONS;OPTIONS;LINK_OPTIONS")
  set(exclude)
  if(arg_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  if(arg_ENGINE)
    add_executable(${name} ${exclude} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_ENGINE})
  else()
    add_executable(${name} ${exclude} ${arg_SOURCES} ${OSTREL_ENGINE_SOURCES})
    target_include_directories(${name} PRIVATE ${OSTREL_ENGINE_INCLUDE})
  endif()
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  target_link_options(${name} PRIVATE ${arg_LINK_OPTIONS})
  if(arg_IN_BUILD_ROOT)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  endif()
endfunction()
