# The inventory protocol page and the sample data.
vk_add_test(test_protocol
  SOURCES protocolfixture.h protocolfixture.cpp protocol_test.cpp protocolsampledata_test.cpp protocolpage_test.cpp protocolbench_test.cpp
  LIBS vk_protocol_ui vk_hostschema)
