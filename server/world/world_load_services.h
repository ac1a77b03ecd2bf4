#pragma once
// What the world load sequence asks of the protocol side: the phase note, the login script
// list, the start-up texts and the world's name.
//
// This is an interface the world owns; the protocol's services (NetServices) implement it and
// the server's start-up installs them here too.
class WorldLoadServices {
public:
    virtual ~WorldLoadServices() = default;

    // Notes the phase the server is in ("startup", "loading").
    virtual void NoteServerPhase(const char* phase) = 0;
    // The world load's steps of the protocol side: the login script list (loginscr.txt), the
    // start-up texts (login.txt, update.txt, the tips) and naming the world.
    virtual void LoadLoginScriptList() = 0;
    virtual void LoadTextFiles() = 0;
    virtual void SetWorldName(const char* name) = 0;
};

// The implementation installed (the program stops when there is none).
WorldLoadServices& GetWorldLoadServices();
// Installs an implementation (the caller keeps it alive while installed; null leaves none);
// answers the previous one.
WorldLoadServices* SetWorldLoadServices(WorldLoadServices* services);
