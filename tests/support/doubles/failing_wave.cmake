# Wave devices that can be made to fail for good, over any wave system.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/failing_wave_devices.cpp)
