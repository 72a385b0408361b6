# Take-over of the counted stock into the article stock, its protocol list
# and the average purchase price differences, without any window.
add_library(vk_takeover STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/literalkeys.h
  ${CMAKE_CURRENT_LIST_DIR}/core/takeover.h ${CMAKE_CURRENT_LIST_DIR}/core/takeover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/takeoverlist.h ${CMAKE_CURRENT_LIST_DIR}/core/takeoverlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/dekdifferences.h ${CMAKE_CURRENT_LIST_DIR}/core/dekdifferences.cpp
)
target_link_libraries(vk_takeover PUBLIC vk_inventory vk_lists)

# The pages "Übernahme" and "DEK-Differenzen".
add_library(vk_takeover_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/takeoverpage.h ${CMAKE_CURRENT_LIST_DIR}/ui/takeoverpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dekdifferencespage.h ${CMAKE_CURRENT_LIST_DIR}/ui/dekdifferencespage.cpp
)
target_link_libraries(vk_takeover_ui PUBLIC vk_widgets vk_takeover vk_lists_ui vk_search_ui)
