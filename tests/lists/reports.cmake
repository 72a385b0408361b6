# Report engine, reports page and SQL scripts.
vk_add_test(test_reports
  SOURCES
    reportfixture.h reportfixture.cpp
    reportformula_test.cpp
    reportdefinition_test.cpp
    reportselection_test.cpp
    reportengine_test.cpp
    reportspage_test.cpp
  LIBS vk_reports_ui vk_demodata vk_inventory)
target_compile_definitions(test_reports PRIVATE
  VK_DEMO_DIR="${CMAKE_SOURCE_DIR}/demo"
  VK_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden/reports")

vk_add_test(test_sqlscripts
  SOURCES
    sqlscript_test.cpp
    sqlscriptspage_test.cpp
  LIBS vk_reports_ui vk_demodata)
target_compile_definitions(test_sqlscripts PRIVATE VK_DEMO_DIR="${CMAKE_SOURCE_DIR}/demo")
