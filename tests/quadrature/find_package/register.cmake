# Packaging test: installs the integration library into a scratch prefix,
# then configures, builds and runs the client project beside this file
# against it through find_package(quadrature).
set(_qfp_dir ${CMAKE_CURRENT_BINARY_DIR}/quadrature_find_package)
set(_qfp_flags "")
if(ZELK_SANITIZE)
  set(_qfp_flags -fsanitize=address,undefined)
endif()
add_test(NAME quadrature_find_package
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DWORK_DIR=${_qfp_dir}
    -DCLIENT_DIR=${CMAKE_CURRENT_LIST_DIR}
    -DGENERATOR=${CMAKE_GENERATOR}
    -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DEXTRA_FLAGS=${_qfp_flags}
    -P ${CMAKE_CURRENT_LIST_DIR}/run_client.cmake)
set_tests_properties(quadrature_find_package PROPERTIES TIMEOUT 300)
