# The tests' scripted PCM (support/doubles/scripted_pcm.h): an ALSA plugin in
# a library of its own, which alsa-lib loads by its path and the tests link,
# so that both reach the one script. Then the ALSA wave devices on it.
if(NOT KUVO_FUZZ AND NOT TARGET asound_module_pcm_kuvo_scripted)
  kuvo_pkg(ALSA alsa)
  add_library(asound_module_pcm_kuvo_scripted SHARED ${PROJECT_SOURCE_DIR}/tests/support/doubles/scripted_pcm.cpp)
  target_include_directories(asound_module_pcm_kuvo_scripted PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(asound_module_pcm_kuvo_scripted PRIVATE PkgConfig::ALSA)
  # alsa-lib names a plugin's entry for dlsym only in code built as PIC.
  target_compile_definitions(asound_module_pcm_kuvo_scripted PRIVATE PIC)
  set_target_properties(asound_module_pcm_kuvo_scripted PROPERTIES UNITY_BUILD OFF)
endif()
kuvo_test(alsa_wave_scripted_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/alsa_wave_scripted_test.cpp
  LIBS kuvo_platform_wave asound_module_pcm_kuvo_scripted
  LABELS threads)
# The synthesizer's output on it; not under ThreadSanitizer, as the other
# tests of the synthesizer (multimedia.cmake).
kuvo_test(fluid_synth_scripted_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fluid_synth_scripted_test.cpp
  LIBS kuvo_platform_midi asound_module_pcm_kuvo_scripted)
