# The inventory protocol: its statement and the cancellation of a booking.
target_sources(vk_inventory PRIVATE core/protocol.h core/protocol.cpp)

# Sample bookings from the article master; they count single pieces by the
# single-piece rule.
add_library(vk_sampledata STATIC core/sampledata.h core/sampledata.cpp)
target_link_libraries(vk_sampledata PUBLIC vk_inventory)

# The protocol page and the sample data run of the menu.
add_library(vk_protocol_ui STATIC
  ui/protocolmodel.h ui/protocolmodel.cpp
  ui/protocolpage.h ui/protocolpage.cpp
  ui/sampledata.h ui/sampledata.cpp
)
target_link_libraries(vk_protocol_ui PUBLIC vk_widgets vk_inventory vk_takeover vk_sampledata)
