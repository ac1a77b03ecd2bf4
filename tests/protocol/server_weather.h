#pragma once
// The server's side of the demo world's weather, for tests that also hold the client's world
// (whose headers cannot share a file with the server's).

// Puts the named player at the centre of the first weather region (the forest) and runs
// world pulses until a storm has risen over it and ended, at most `maxPulses`. Answers the
// pulses run, 0 when there is no such player or no storm came and went in time.
int PulsesThroughAForestStorm(const char* name, int maxPulses);
// The temperature of the first weather region now.
int ForestTemperature();
