# The caller is compiled for Microsoft's C++ ABI, with none of our headers, and linked into the MinGW program.
set(caller ${CMAKE_CURRENT_BINARY_DIR}/MicrosoftAbiCaller.obj)
add_custom_command(OUTPUT ${caller}
    COMMAND ${CMAKE_CXX_COMPILER} --target=x86_64-pc-windows-msvc -std=c++20 -O1 -nostdinc -fno-exceptions -fno-rtti
        -fno-stack-protector -Wall -Wextra -Werror -c ${CMAKE_CURRENT_LIST_DIR}/MicrosoftAbiCaller.cpp -o ${caller}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/MicrosoftAbiCaller.cpp)
target_sources(${test} PRIVATE ${caller})
