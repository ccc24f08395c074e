# The wave devices' hardware parameters on an ALSA PCM: the format, and the
# ring negotiated with the device's own periods.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/alsa_hw_params.cpp)
