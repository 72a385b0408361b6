# Scanner and import: the serial port component, the scanner records and
# booking files, the bookings they make and the import of stock differences
# in the core library; the three dialogs on top.
#
# The serial device is Qt SerialPort on every platform; the program's
# platform adapter (src/platform) sets what Qt SerialPort cannot.
find_package(Qt6 REQUIRED COMPONENTS SerialPort)
add_library(vk_scanner STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/serialtypes.h
  ${CMAKE_CURRENT_LIST_DIR}/core/serialdevice.h ${CMAKE_CURRENT_LIST_DIR}/core/serialdevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/tserial.h ${CMAKE_CURRENT_LIST_DIR}/core/tserial.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/scannersettings.h ${CMAKE_CURRENT_LIST_DIR}/core/scannersettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/scanrecord.h ${CMAKE_CURRENT_LIST_DIR}/core/scanrecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/scanrecoveryfile.h ${CMAKE_CURRENT_LIST_DIR}/core/scanrecoveryfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/scanbooking.h ${CMAKE_CURRENT_LIST_DIR}/core/scanbooking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/importdifferences.h ${CMAKE_CURRENT_LIST_DIR}/core/importdifferences.cpp
)
target_link_libraries(vk_scanner PUBLIC vk_inventory vk_db Qt6::SerialPort)

add_library(vk_scanner_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/dialoghelpers.h ${CMAKE_CURRENT_LIST_DIR}/ui/gridcolumns.h
  ${CMAKE_CURRENT_LIST_DIR}/ui/radiogroup.h ${CMAKE_CURRENT_LIST_DIR}/ui/radiogroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/scantablemodel.h ${CMAKE_CURRENT_LIST_DIR}/ui/scantablemodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/importdifferencemodel.h ${CMAKE_CURRENT_LIST_DIR}/ui/importdifferencemodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dlgportwahl.h ${CMAKE_CURRENT_LIST_DIR}/ui/dlgportwahl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dlgmobdat3.h ${CMAKE_CURRENT_LIST_DIR}/ui/dlgmobdat3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/dlgimport.h ${CMAKE_CURRENT_LIST_DIR}/ui/dlgimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/mobilescannerbooking.h ${CMAKE_CURRENT_LIST_DIR}/ui/mobilescannerbooking.cpp
)
target_link_libraries(vk_scanner_ui PUBLIC vk_widgets vk_scanner)
