# The virtual MIDI and wave devices, stepped by hand.
kuvo_test(virtual_midi_out_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/virtual_midi_out_test.cpp
  LIBS kuvo_platform_virtual kuvo_test_doubles
  LABELS threads)
kuvo_test(virtual_wave_devices_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/virtual_wave_devices_test.cpp
  LIBS kuvo_platform_virtual
  LABELS threads)
