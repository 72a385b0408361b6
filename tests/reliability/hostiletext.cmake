# Hostile typed, scanned and file-read texts at every place where they
# reach SQL, on every engine. SQLite's own statement trace counts what the
# engine really runs.
find_library(VK_SQLITE3_LIBRARY NAMES sqlite3 REQUIRED)
vk_add_test(test_hostiletext
  SOURCES hostiletext_test.cpp
  LIBS vk_inventory vk_search vk_scanner vk_takeover vk_reports vk_hostschema ${VK_SQLITE3_LIBRARY})
