#pragma once
// The handlers of an edit server's data patches: replacement tile data (0x41), art (0x42),
// multi (0x92) and skill (0x94) records and client regions (0x57) are written into the
// install's files; hues (0x44), terrain (0x40), statics (0x3F) and the records of 0x43, 0x45
// and 0x3E change nothing in this client: they are read (a malformed one closes the link as
// any does) and left.
//
// They act only while an edit server is set (the in-process link sets one); otherwise a patch
// is read and changes nothing. Each converts its big-endian fields to host order before it
// hands the block on. A block shorter than its kind's layout, a length beyond what arrived, or
// an index outside its files (tile blocks 0-1023, art ids 0-65535, regions 0-8191, multi and
// skill records past their index files) changes nothing and is said once in the client's log.
#include <cstddef>
#include <string>

#include "platform/types.h"

class ClientLink;
class ServerPacketDispatcher;

class DataPatchHandlers {
public:
    explicit DataPatchHandlers(ClientLink& link) : link_(link) {}
    void Install(ServerPacketDispatcher& dispatcher);

    void OnTileDataPatch(const u8* packet, size_t length);  // 0x41
    void OnArtPatch(const u8* packet, size_t length);       // 0x42
    void OnMultiPatch(const u8* packet, size_t length);     // 0x92
    void OnSkillPatch(const u8* packet, size_t length);     // 0x94
    void OnRegionPatch(const u8* packet, size_t length);    // 0x57
    void OnHuePatch(const u8* packet, size_t length);       // 0x44
    void OnTerrainPatch(const u8* packet, size_t length);   // 0x40
    void OnStaticsPatch(const u8* packet, size_t length);   // 0x3F
    void OnDataPatch43(const u8* packet, size_t length);
    void OnDataPatch45(const u8* packet, size_t length);
    void OnDataPatch3E(const u8* packet, size_t length);

private:
    // Says once per kind that a patch of it was refused, and why.
    void Refused(const char* kind, const std::string& why);
    ClientLink& link_;
};
