# The check looks at the running program's own signature too, so a test is signed as soon as it is linked.
function(sign_test test)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sign-programs)
    target_sources(${test} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/SignedClient.cpp)
    target_link_libraries(${test} PRIVATE capture_standins)
    set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS ${script} ${ARGN})
    add_custom_command(TARGET ${test} POST_BUILD
        COMMAND ${script} "${VISTREL_SIGNER_NAME}" $<TARGET_FILE:${test}> ${ARGN} VERBATIM)
endfunction()
