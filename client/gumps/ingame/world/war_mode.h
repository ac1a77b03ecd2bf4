#pragma once
// The player's request to switch war mode (Tab, the paperdoll's button, a macro, the death
// notice): a ghost first tells the server it plays on as a ghost (0x2C 0); the wanted state
// is remembered as pending until the server confirms it, and goes out as 0x72 with the three
// bytes of the server's last 0x72; the world view's highlighted mobile is cleared.
//
// `mode` -1 toggles from the player's present war flag, 0 asks for peace, 1 for war.
void SetWarMode(int mode);
// The request not confirmed yet: -1 none, 0 peace, 1 war (-1 without a connection).
int PendingWarModeRequest();
// 0x72: asks for the opposite of the player's present war mode, with the fighting style the
// server last reported (a ghost tells the server first, the request stays pending until
// confirmed).
void SendWarModeToggle();
