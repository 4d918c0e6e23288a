include(${CMAKE_CURRENT_LIST_DIR}/Signing.cmake)
add_executable(signed_host ${CMAKE_CURRENT_LIST_DIR}/SignedHost.cpp)
target_link_libraries(signed_host PRIVATE test_support capture_standins)
target_precompile_headers(signed_host REUSE_FROM test_support)
add_dependencies(${test} signed_host)
sign_test(${test} $<TARGET_FILE:signed_host>)
# Room for a window that takes more than one band.
set_tests_properties(${test} PROPERTIES ENVIRONMENT VISTREL_SCREEN_SIZE=2560x1440)
