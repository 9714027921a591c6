# Profile-guided optimisation of ostrel (OSTREL_PGO, on in the release and test presets; GCC only).
# A second build of the same tree in pgo-training/, instrumented, without tests and held to the
# processor path this machine takes, compiles the engine once for its ostrel and ostrel-bench; the
# bench suite, printed as UCI lines by that ostrel-bench, is played once through that ostrel. The
# counts it leaves in pgo-training/profile then guide the shared engine compile here
# (ostrel_engine) and ostrel's own main, and with them every program that links the compile. The
# other paths' files get no profile, as without one, and compile beside the training instead of
# after it. The programs' output never depends on the profile, only their speed: the tests run the
# optimised ostrel against ostrel-lean as they run any other. The training is redone whenever a
# source of the engine, of ostrel or of the bench, or these settings change.
option(OSTREL_PGO "Optimise ostrel with a profile of the bench suite (GCC)" OFF)
if(NOT OSTREL_PGO)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING OR OSTREL_SANITIZE)
  message(STATUS "OSTREL_PGO needs GCC building for this machine, without sanitizers: built without a profile")
  return()
endif()

set(pgo_dir ${PROJECT_BINARY_DIR}/pgo-training)
set(pgo_profile ${pgo_dir}/profile)

# The path this machine takes, unless the build holds the engine to one; a machine on the portable
# path trains the whole engine (the forced portable build chooses its path otherwise).
set(pgo_path ${OSTREL_FORCE_PATH})
set(pgo_untrained)
if(NOT pgo_path)
  try_run(pgo_run_status pgo_compiled ${pgo_dir}-path
          SOURCES ${PROJECT_SOURCE_DIR}/cmake/fastest_path.cpp ${OSTREL_PROCESSOR_SOURCE}
          CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${OSTREL_ENGINE_INCLUDE}
          CXX_STANDARD 20
          COMPILE_OUTPUT_VARIABLE pgo_path_compile RUN_OUTPUT_VARIABLE pgo_path)
  if(NOT pgo_compiled OR NOT pgo_run_status EQUAL 0)
    message(FATAL_ERROR "cannot tell the processor path for the profile:\n${pgo_path_compile}")
  endif()
  string(STRIP "${pgo_path}" pgo_path)
  if(NOT pgo_path STREQUAL "portable")
    # The choice of path too: held to one path, the training compiles it as another function.
    list(APPEND pgo_untrained ${OSTREL_PATH_CHOOSER_SOURCE})
    string(TOUPPER ${pgo_path} upper)
    foreach(path PORTABLE POPCOUNT BMI2)
      if(NOT path STREQUAL upper)
        list(APPEND pgo_untrained ${OSTREL_${path}_PATH_SOURCE})
      endif()
    endforeach()
  endif()
  message(STATUS "Profile of ostrel trained on the ${pgo_path} path")
endif()
set(pgo_forced_path ${pgo_path})
if(pgo_path STREQUAL "portable" AND NOT OSTREL_FORCE_PATH)
  set(pgo_forced_path "")
endif()

set(pgo_generate -fprofile-generate -fprofile-update=single -fprofile-dir=${pgo_profile}
                 -fprofile-prefix-path=${pgo_dir})
set(pgo_use -fprofile-use -fprofile-partial-training -fprofile-dir=${pgo_profile}
            -fprofile-prefix-path=${PROJECT_BINARY_DIR})
list(JOIN pgo_generate " " pgo_generate_flags)
set(pgo_configure
  -S ${PROJECT_SOURCE_DIR} -B ${pgo_dir} -G ${CMAKE_GENERATOR}
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=OFF -DOSTREL_PGO=OFF -DOSTREL_NATIVE=${OSTREL_NATIVE}
  -DOSTREL_FORCE_PATH=${pgo_forced_path}
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} ${pgo_generate_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}")
# Rewritten only when the settings differ, so that a change of them alone redoes the training.
string(REPLACE ";" "\n" pgo_settings "${pgo_configure}")
file(CONFIGURE OUTPUT ${pgo_dir}-settings.txt CONTENT "${pgo_settings}\n")

# Every source and header in the engine's folders, ostrel's and the bench's (fast_search/ for the
# headers above its paths' own folder).
set(pgo_folders ${PROJECT_SOURCE_DIR}/programs/ostrel ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/fast_search)
foreach(source ${OSTREL_ENGINE_SOURCES})
  get_filename_component(folder ${source} DIRECTORY)
  list(APPEND pgo_folders ${folder})
endforeach()
list(REMOVE_DUPLICATES pgo_folders)
set(pgo_globs)
foreach(folder ${pgo_folders})
  list(APPEND pgo_globs ${folder}/*)
endforeach()
file(GLOB_RECURSE pgo_sources CONFIGURE_DEPENDS ${pgo_globs})

# The training build runs on four jobs of its own (the presets' count), outside the calling build's.
add_custom_command(
  OUTPUT ${pgo_dir}/trained
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${pgo_profile}
  COMMAND ${CMAKE_COMMAND} ${pgo_configure} > /dev/null
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${pgo_dir} --target ostrel ostrel-bench --parallel 4 > /dev/null
  COMMAND ${pgo_dir}/ostrel-bench uci | ${pgo_dir}/ostrel > /dev/null
  COMMAND ${CMAKE_COMMAND} -E touch ${pgo_dir}/trained
  DEPENDS ${pgo_sources} ${pgo_dir}-settings.txt
  COMMENT "Training the profile of ostrel on the bench suite"
  VERBATIM)
add_custom_target(ostrel-pgo-training DEPENDS ${pgo_dir}/trained)
foreach(target ostrel_engine ostrel)
  add_dependencies(${target} ostrel-pgo-training)
  target_compile_options(${target} PRIVATE ${pgo_use})
endforeach()
# The other paths' files leave ostrel_engine for a compile of their own, with its settings but
# without the profile and without waiting for it; ostrel_engine hands their objects on.
if(pgo_untrained)
  ostrel_engine_compile(ostrel_engine_untrained SOURCES ${pgo_untrained}
                        DEFINITIONS ${OSTREL_FORCED_PATH} OPTIONS ${OSTREL_FAST_OPTIONS})
  get_target_property(trained ostrel_engine SOURCES)
  list(REMOVE_ITEM trained ${pgo_untrained})
  set_property(TARGET ostrel_engine PROPERTY SOURCES ${trained})
  target_sources(ostrel_engine INTERFACE $<TARGET_OBJECTS:ostrel_engine_untrained>)
endif()
