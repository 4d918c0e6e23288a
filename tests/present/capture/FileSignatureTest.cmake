include(${CMAKE_CURRENT_LIST_DIR}/Signing.cmake)
add_executable(window_owner ${CMAKE_CURRENT_LIST_DIR}/WindowOwner.cpp)
add_dependencies(${test} window_owner)
sign_test(${test} $<TARGET_FILE:window_owner>)
