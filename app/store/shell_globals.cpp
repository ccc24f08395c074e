#include "app/store/shell_globals.h"

// Made in this order within one unit, so each exists before the next needs it.
namespace {
wGenData GenData;
AlgorithmData TheAlgorithmData;
}  // namespace

TKuvoReg TheKuvoReg;
TPluginDataWriter PluginStore(TheKuvoReg);

wGenData& GetGenData() { return GenData; }

AlgorithmData& GetAlgorithmData() { return TheAlgorithmData; }
