# Composite curves: inside tests of 10,000 points against an outline of 10,000 line pieces
# (target under 200 ms for the lot).
add_executable(bench_db_subgrp ${CMAKE_CURRENT_LIST_DIR}/subgrp_bench.cpp)
tvan_defaults(bench_db_subgrp)
target_link_libraries(bench_db_subgrp PRIVATE TvanDB benchmark::benchmark_main)
