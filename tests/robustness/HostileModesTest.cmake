set_tests_properties(${test} PROPERTIES COST 50)
