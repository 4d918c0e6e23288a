# Without its command thread, Wine never finishes releasing a Direct3D 9 device that several threads have used.
set_tests_properties(${test} PROPERTIES ENVIRONMENT WINE_D3D_CONFIG=csmt=1)
