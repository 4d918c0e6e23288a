add_dependencies(${test} demo)
set_tests_properties(${test} PROPERTIES COST 60)
