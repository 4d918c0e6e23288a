include(${CMAKE_CURRENT_LIST_DIR}/Signing.cmake)
sign_test(${test})
# Room for a window that takes more than one band.
set_tests_properties(${test} PROPERTIES ENVIRONMENT VISTREL_SCREEN_SIZE=2560x1440)
