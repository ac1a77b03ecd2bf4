#pragma once
// The server's side of the day's light, for tests that also hold the client's world (whose
// headers cannot share a file with the server's).

// Runs world pulses, at most `maxPulses`, until the world's light level differs from what it
// was. Answers the pulses run, 0 when the light stayed.
int PulsesUntilTheLightChanges(int maxPulses);
// The world's light level and the game clock's hour now.
int ServerWorldLight();
int ServerGameHour();
