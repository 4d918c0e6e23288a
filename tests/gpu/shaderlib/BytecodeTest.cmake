target_link_libraries(${test} PRIVATE shader_assembler d3dcompiler_47)
