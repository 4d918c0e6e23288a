add_dependencies(${test} demo)
