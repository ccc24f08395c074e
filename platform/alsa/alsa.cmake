# What every user of alsa-lib shares: its messages kept off standard error.
kuvo_pkg(ALSA alsa)
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/alsa_errors.cpp)
list(APPEND libraries PkgConfig::ALSA)
