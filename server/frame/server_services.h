#pragma once
// The server's composition root: the one place that puts the real implementations of the
// replaceable services in force and binds the script builtins' handlers (the language's and
// the world's). A service whose interface has no answer of its own must be installed here
// before anything asks it (core/service_slot.h): the program stops naming a missed one.
//
// Called by the server main loop at start-up, and by tests that want the real world; nothing
// else installs services outside tests.
//
// The message channel, the link that would exchange whole messages with programs outside this
// process (a staff service among them), is not built: nothing installs one, the game-master
// relay's messages for outside are dropped (server/world/players/gm_list.h), and nothing from
// outside arrives through one.
void InstallServerServices();
