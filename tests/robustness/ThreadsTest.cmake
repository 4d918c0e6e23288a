# Without its command thread, Wine's Direct3D cannot take down a device that several threads have used.
set_tests_properties(${test} PROPERTIES ENVIRONMENT WINE_D3D_CONFIG=csmt=1)
