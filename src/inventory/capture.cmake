# Capture of counts: the booking rules in the core library, the page on top.
target_sources(vk_inventory PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core/capturebooking.h ${CMAKE_CURRENT_LIST_DIR}/core/capturebooking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/capturelookup.h ${CMAKE_CURRENT_LIST_DIR}/core/capturelookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/captureassist.h ${CMAKE_CURRENT_LIST_DIR}/core/captureassist.cpp
)

add_library(vk_capture_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/capturepage.h ${CMAKE_CURRENT_LIST_DIR}/ui/capturepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/capturequantitybox.h ${CMAKE_CURRENT_LIST_DIR}/ui/capturequantitybox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/capturemodels.h ${CMAKE_CURRENT_LIST_DIR}/ui/capturemodels.cpp
)
target_link_libraries(vk_capture_ui PUBLIC vk_widgets vk_inventory)
