# The demo model and a medium one (the demo preset on a 50 x 80 grid),
# generated on the build machine with examples/generate_dataset.py for the
# whole-run test of the vector paths (simd_paths_run_test). Without Python
# the test is skipped with its reason.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND TARGET simd_paths_run_test)
  set(_zelk_models ${CMAKE_CURRENT_BINARY_DIR}/example_models)
  set(_zelk_generator ${PROJECT_SOURCE_DIR}/examples/generate_dataset.py)
  add_custom_command(
    OUTPUT ${_zelk_models}/demo/rchcontrol.txt ${_zelk_models}/medium/rchcontrol.txt
    COMMAND ${Python3_EXECUTABLE} -B ${_zelk_generator} --preset demo --out ${_zelk_models}/demo --quiet
    COMMAND ${Python3_EXECUTABLE} -B ${_zelk_generator} --preset demo --rows 50 --cols 80
            --out ${_zelk_models}/medium --quiet
    DEPENDS ${_zelk_generator}
    COMMENT "Generating the demo and the medium example models")
  add_custom_target(example_models ALL
    DEPENDS ${_zelk_models}/demo/rchcontrol.txt ${_zelk_models}/medium/rchcontrol.txt)
  add_dependencies(simd_paths_run_test example_models)
  target_compile_definitions(simd_paths_run_test PRIVATE ZELK_EXAMPLE_MODELS="${_zelk_models}")
  if(ZELK_SANITIZE)
    # The sanitizer build runs the demo only (the medium model's twelve runs
    # would take it past half an hour); the release build runs both.
    target_compile_definitions(simd_paths_run_test PRIVATE ZELK_DEMO_MODEL_ONLY=1)
  endif()
endif()
