# The scanner records, booking files, settings and the serial component on
# pseudo terminals: no database needed.
vk_add_test(test_scanner_core
  SOURCES scanrecord_test.cpp serial_test.cpp scanrecoveryfile_test.cpp
  LIBS vk_scanner)

# Bookings of scanned rows and of the import on every engine, and the three
# dialogs, among them a transfer over a pair of virtual serial ports (socat).
vk_add_test(test_scanner_dialogs
  SOURCES scannerfixture.h scannerfixture.cpp scanbooking_test.cpp importdifferences_test.cpp
          dlgportwahl_test.cpp dlgmobdat3_test.cpp dlgimport_test.cpp virtualport_test.cpp transfer_test.cpp
          render_test.cpp
  LIBS vk_scanner_ui vk_hostschema)
