// TRealTimeTS107: the real-time resonator note detector behind the Advanced
// Sensors pitch method.
//
// A bank of 88 tuned resonators, one per equal-tempered semitone (band
// `referenceBand` on 440 Hz at tuning 0; with 45 band 0 is C1 at 32.70 Hz and
// band 87 D#8 at 4978 Hz), runs over a stream of 16-bit samples. Every sample
// is correlated with two integer kernels per band; every block of
// `blockLength` samples (1 ms) the resonators advance and their energies are
// smoothed; every tick of `tickReload` samples (10 ms) the detector finds the
// spectral peaks, follows the tuning, optionally splits harmonics off, applies
// the level threshold and decides which bands are sounding, then calls
// `noteHandler`. Energies are in the resonator's own scale: a full-scale sine
// on a band's centre settles to about 4 in that band.
//
// The fields are public: the pitch method sets `noteHandler`,
// `harmonicFilter` and `tuneUpdatesLeft` directly and reads the tick outputs
// through `soundingOut` and `levelsOut`; everything else is changed only
// through the member functions. One object is used by one thread at a time;
// the handler is called on that thread, inside ProcessSample.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/harmonic_filter.h"
#include "engine/note_detector.h"
#include "engine/rt_ts107_correlation.h"

constexpr int ts107_bands = 88;
static_assert(ts107_bands == harmonic_filter_bands);
static_assert(2 * ts107_bands == ts107_correlation_lanes);

// Resonator and decision state of one band. The band's integer correlations,
// kernels and last-sample weight live in the detector's correlation bank,
// side by side with those of the other bands.
struct TS107Band {
    float x = 0, y = 0;                          // resonator state
    float a11 = 0, a12 = 0, a21 = 0, a22 = 0;    // state transition over one block
    float b11 = 0, b12 = 0, b21 = 0, b22 = 0;    // coupling of the two correlations into the state
    bool rising = false;                         // at the last tick: energy above that of the band below
    bool peakHistory[3] = {false, false, false};  // peak decisions of the last three ticks, oldest first
    float dipRatio = 0;                          // relative dip depth that ends a note (monophonic mode)
    float prevEnergy = 0, lastEnergy = 0;        // energy two ticks and one tick ago (monophonic mode)
};

class TRealTimeTS107 final : public INoteDetector {
public:
    // Throws "Sample rate too low for note detection" below 2000 samples per
    // second, where a block would hold fewer than two samples.
    TRealTimeTS107(int32_t sampleRate, int32_t referenceBand);
    ~TRealTimeTS107() override;
    TRealTimeTS107(const TRealTimeTS107&) = delete;
    TRealTimeTS107& operator=(const TRealTimeTS107&) = delete;

    // bytes / 2 little-endian int16 samples, one by one through ProcessSample.
    void Process(const void* data, uint32_t bytes) override;
    // ClearBands, then ResetAverages.
    void Reset() override;

    // The whole of the detector's work for one sample of 16-bit range.
    void ProcessSample(int32_t s);

    // Starts the bands afresh; the tuning, its sums and all settings stay.
    void ClearBands();
    // Restarts the tuning measurement from a neutral estimate.
    void ResetAverages();

    void SetAutoTune(bool on);
    void SetAdaptiveLevel(bool on);
    void SetMonophonic(bool on);
    void SetBandwidth(float b);
    void SetReferenceLevel(float v);
    void SetRelativeThreshold(float v);
    void SetHarmonicWeights(int32_t w1, int32_t w2, int32_t w3, int32_t w4);
    void SetPeakFactor(float b, float mix);
    // Designs every band's resonator for relative bandwidth b and a tuning
    // offset in semitones; band states, correlations and energies are kept.
    void DesignFilters(float b, float tuning);

    // The band's kernel entry k (0 .. blockLength - 2): its response k + 1
    // samples after an impulse, scaled to the int32 range.
    int32_t CosKernel(int band, int k) const { return kernels[k * ts107_correlation_lanes + band]; }
    int32_t SinKernel(int band, int k) const {
        return kernels[k * ts107_correlation_lanes + ts107_bands + band];
    }
    // The current block's correlations of the input with the band's kernels.
    int32_t AccCos(int band) const { return correlation[band]; }
    int32_t AccSin(int band) const { return correlation[ts107_bands + band]; }

    int32_t bandCount;
    int32_t sampleRate;
    int32_t tickLength;  // samples per tick: sampleRate / 100
    int32_t referenceBand;
    bool* soundingOut;
    float* levelsOut;
    INoteHandler* noteHandler;  // not owned; called at every tick when set
    TS107Band bands[ts107_bands];
    float dipFactor;
    bool autoTune;
    bool adaptiveLevel;
    bool harmonicFilter;
    bool monophonic;
    int32_t harmonicWeights[4];  // as last given to SetHarmonicWeights
    float peakMix;
    float referenceLevel;
    float relativeThreshold;
    float relativeThresholdSq;
    float tuneLowerSum;
    float tuneCentreSum;
    float tuneUpperSum;
    float tuneSumStart;
    int32_t tuneUpdatesLeft;  // counts down at every tick whose tuning measurement found a peak
    std::unique_ptr<double[]> scratchCos;
    std::unique_ptr<double[]> scratchSin;
    float bandwidth;
    float tuning;  // semitones, kept inside -0.75 .. 0.75
    float energy[ts107_bands];
    float amplitude[ts107_bands];
    float levels[ts107_bands];
    bool sounding[ts107_bands];
    float harmonicBound[ts107_bands];
    float harmonicProjection[ts107_bands];
    THarmonicCoefficients harmonic;  // derived from harmonicWeights
    int32_t blockCountdown;
    int32_t tickCountdown;
    int32_t blockLength;  // samples per block: sampleRate / 1000
    int32_t tickReload;
    float blockSmoothing;
    float tickSmoothing;
    double omegaA440;  // 440 Hz in radians per sample
    double inputScale;
    float peakFactor;
    float levelThreshold;

    // The correlation bank: the 88 cosine correlations, then the 88 sine
    // ones; kernel row k holds entry k of every band's cosine kernel, then of
    // every sine kernel; the last sample of a block is weighted by
    // lagZeroWeight in the cosine correlation only.
    alignas(64) int32_t correlation[ts107_correlation_lanes];
    int32_t lagZeroWeight[ts107_bands];
    std::unique_ptr<int32_t[]> kernels;  // (blockLength - 1) rows

private:
    void EndBlock(int32_t s);
    void Tick();
    void FindPeaks();
    void FollowTuning();
    void UpdateLevels();
    void ApplyMonophonicRule();
};
