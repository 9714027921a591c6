# Profile-guided optimisation of ostrel and ostrel-bench (OSTREL_PGO, on in the release and test
# presets; GCC only). A second build of the same tree in pgo-training/, instrumented, plays the
# bench suite through its own ostrel (the suite as UCI lines) and runs its own ostrel-bench; the
# counts it leaves in pgo-training/profile then guide the optimisation of both programs here. The
# programs' output never depends on the profile, only their speed: the tests run the optimised
# ostrel against ostrel-lean as they run any other. The profile is of the processor path the
# building machine takes (see fast_search/paths/chooser.cpp); the other paths are compiled as
# without a profile (-fprofile-partial-training). The training build is redone whenever an engine
# source, a bench source or these settings change, and before ostrel and ostrel-bench are compiled;
# it builds on six jobs of its own (its six long files at once: it comes before ostrel and its
# tests), outside the calling build's job count.
option(OSTREL_PGO "Optimise ostrel and ostrel-bench with a profile of the bench suite (GCC)" OFF)
if(NOT OSTREL_PGO)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING OR OSTREL_SANITIZE)
  message(STATUS "OSTREL_PGO needs GCC building for this machine, without sanitizers: built without a profile")
  return()
endif()

set(pgo_dir ${PROJECT_BINARY_DIR}/pgo-training)
set(pgo_profile ${pgo_dir}/profile)
# The profile files are named by each object's path below its build folder, the same in both builds.
set(pgo_generate -fprofile-generate -fprofile-update=single -fprofile-dir=${pgo_profile}
                 -fprofile-prefix-path=${pgo_dir})
set(pgo_use -fprofile-use -fprofile-partial-training -fprofile-dir=${pgo_profile}
            -fprofile-prefix-path=${PROJECT_BINARY_DIR})
list(JOIN pgo_generate " " pgo_generate_flags)
set(pgo_configure
  -S ${PROJECT_SOURCE_DIR} -B ${pgo_dir} -G ${CMAKE_GENERATOR}
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=OFF -DOSTREL_PGO=OFF -DOSTREL_NATIVE=${OSTREL_NATIVE}
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} ${pgo_generate_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}")
# Rewritten only when the settings differ, so that a change of them alone redoes the training.
string(REPLACE ";" "\n" pgo_settings "${pgo_configure}")
file(CONFIGURE OUTPUT ${pgo_dir}-settings.txt CONTENT "${pgo_settings}\n")

file(GLOB_RECURSE pgo_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/board/* ${PROJECT_SOURCE_DIR}/search/* ${PROJECT_SOURCE_DIR}/fast_search/*
  ${PROJECT_SOURCE_DIR}/frontend/*
  ${PROJECT_SOURCE_DIR}/programs/ostrel/* ${PROJECT_SOURCE_DIR}/bench/*)
add_custom_command(
  OUTPUT ${pgo_dir}/trained
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${pgo_profile}
  COMMAND ${CMAKE_COMMAND} ${pgo_configure} > /dev/null
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${pgo_dir} --target ostrel ostrel-bench --parallel 6 > /dev/null
  COMMAND ${pgo_dir}/ostrel-bench uci | ${pgo_dir}/ostrel > /dev/null
  COMMAND ${pgo_dir}/ostrel-bench > /dev/null
  COMMAND ${CMAKE_COMMAND} -E touch ${pgo_dir}/trained
  DEPENDS ${pgo_sources} ${pgo_dir}-settings.txt
  COMMENT "Training the profile of ostrel and ostrel-bench on the bench suite"
  VERBATIM)
add_custom_target(ostrel-pgo-training DEPENDS ${pgo_dir}/trained)
foreach(program ostrel ostrel-bench)
  add_dependencies(${program} ostrel-pgo-training)
  target_compile_options(${program} PRIVATE ${pgo_use})
  target_link_options(${program} PRIVATE ${pgo_use})
endforeach()
