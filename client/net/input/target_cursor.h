#pragma once
// The server's target cursor (0x6C; 0x99 and 0xB4 with a placement preview) and the client's
// answer: the cursor id, type and flag byte of the last cursor, the pick of an object
// (TargetPicked) and the player's cancel (CancelTarget), each sent as a target answer that
// echoes the id and the flag byte; and the name request of a field that picked a mobile,
// which the server's name answer (0x98) fills and a cancelled cursor drops. A placement
// preview lasts as long as the cursor that loaded it: an answer, a cancel or a new cursor
// clears it.
#include <cstddef>
#include <functional>

#include "platform/types.h"

class CDisplayObject;
class ClientLink;
class ServerPacketDispatcher;
struct TargetResponse;

class TargetCursor {
public:
    explicit TargetCursor(ClientLink& link) : link_(link) {}
    void Install(ServerPacketDispatcher& dispatcher);

    void OnTargetCursor(const u8* packet, size_t length);  // 0x6C
    // A target cursor for placing a multi (0x99) or the server's objects (0xB4): the cursor
    // as 0x6C sets it up (its flag byte kept), and the placement preview loaded with the
    // multi's record or the objects when the client has a placement state.
    void OnMultiTarget(const u8* packet, size_t length);
    void OnObjectListTarget(const u8* packet, size_t length);
    // The waiting field takes the name and stops waiting; nothing when no field waits.
    void OnNameResponse(const u8* packet, size_t length);  // 0x98

    // The player picked an object while the cursor is up: land answers its location, a server
    // object its serial and place, a map static its place and graphic; then the cursor ends.
    // Nothing without an object, for an object of no such kind, or with no cursor up.
    void TargetPicked(const CDisplayObject* object);
    // The player cancels the cursor: the answer names nothing (x = y = -1), the cursor ends
    // and a field waiting for a name stops waiting. Nothing with no cursor up.
    void CancelTarget();
    // The player is asked first whether to target an object (a harmful cursor on an innocent):
    // the cursor goes down and its flag byte to 0 while the question is open. The answer then
    // picks the object (PickHeld) or tells the server the cursor was cancelled (CancelHeld),
    // so the server is never left waiting; a new cursor forgets the held one.
    void Hold();
    void PickHeld(const CDisplayObject* object);
    void CancelHeld();
    bool Held() const { return held_; }
    // A field picked a mobile and asked the server for its name: the next 0x98 fills it.
    void AwaitName() { nameRequested = true; }

    // The client's own cursor (a scroll's command): the pick goes to `onPick` instead of the
    // server, and a cancel ends it without a word to the server. A server cursor replaces it.
    void BeginLocal(std::function<void(const CDisplayObject*)> onPick);
    bool LocalUp() const { return Up() && static_cast<bool>(localPick_); }

    bool Up() const;
    u32 cursorId = 0;
    u8 cursorType = 0;
    u8 cursorFlag = 0;
    bool nameRequested = false;

private:
    void BeginServerCursor(u8 type, u32 id);
    // Answers for the object whether or not the cursor is up.
    void Pick(const CDisplayObject* object);
    void Answer(u8 kind, u32 serial, int x, int y, int z, u16 graphic);
    // Sends the answer and ends the cursor.
    void Finish(const TargetResponse& response);
    ClientLink& link_;
    bool held_ = false;
    std::function<void(const CDisplayObject*)> localPick_;
};
