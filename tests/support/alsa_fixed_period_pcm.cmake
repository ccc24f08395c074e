# An ALSA plugin of the tests' own (alsa_fixed_period_pcm.c): a device whose
# periods are whole blocks of a fixed size, as a sound server's are. The
# tests' ALSA configurations (alsa_config.h) load it by its path.
kuvo_pkg(ALSA alsa)
add_library(asound_module_pcm_fixed_period MODULE ${CMAKE_CURRENT_LIST_DIR}/alsa_fixed_period_pcm.c)
# alsa-lib's headers give a loadable plugin its versioned entry only under PIC.
target_compile_definitions(asound_module_pcm_fixed_period PRIVATE PIC)
target_link_libraries(asound_module_pcm_fixed_period PRIVATE PkgConfig::ALSA)
if(TARGET kuvo_test_support_impl)
  target_compile_definitions(kuvo_test_support_impl PRIVATE
    KUVO_FIXED_PERIOD_PCM="$<TARGET_FILE:asound_module_pcm_fixed_period>")
  add_dependencies(kuvo_test_support_impl asound_module_pcm_fixed_period)
endif()
