# Parsers of the subsystems: search texts, scanner records and booking
# files, report selection formulas and SQL scripts.
vk_add_fuzzer(fuzz_searchcondition SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_searchcondition.cpp LIBS vk_db)
vk_add_fuzzer(fuzz_scanrecord SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_scanrecord.cpp LIBS vk_scanner)
vk_add_fuzzer(fuzz_bookingfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bookingfile.cpp LIBS vk_scanner)
vk_add_fuzzer(fuzz_reportformula SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_reportformula.cpp LIBS vk_reportengine)
vk_add_fuzzer(fuzz_sqlscript SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sqlscript.cpp LIBS vk_reports)
