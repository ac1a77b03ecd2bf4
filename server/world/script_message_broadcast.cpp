/*
 * Delivers a script message to one object, to the scripted objects on a tile or to those in a
 * square. A send is packed into a byte block by BuildMessageBlock and unpacked again by
 * DeliverMessageBlock, so it passes the same checks as a block handed in directly. The receivers
 * are collected as serials before the first handler runs, and SendTo looks each one up again just
 * before its message, because handlers may change the world. A receiver bound and the running
 * thread's time limit can both end a delivery early.
 */
#include "server/world/script_message_broadcast.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_buffer.h"
#include "core/log_sink.h"
#include "core/log_text.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/triggers.h"
#include "server/world/items/item.h"
#include "server/world/map/sector_grid.h"
#include "server/world/objects/object_fields.h"
#include "server/world/objects/object_manager.h"

namespace {

// A bounded reader over one block.
struct BlockReader {
    const u8* p;
    const u8* end;
    bool ok = true;

    u32 U32() {
        if (end - p < 4) return Fail();
        // The low byte comes first: 2C 01 00 00 reads as 300.
        const u32 v = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
        p += 4;
        return v;
    }
    s16 S16() {
        if (end - p < 2) return static_cast<s16>(Fail());
        const s16 v = static_cast<s16>(u16(p[0] | p[1] << 8));
        p += 2;
        return v;
    }
    u32 Fail() {
        ok = false;
        // Moving to the end makes later reads fail as well, so a caller can read several fields in
        // a row and test `ok` once.
        p = end;
        return 0;
    }
};

void LogBadBlock(const char* why) {
    GetLogSink().LogRepeating("message block dropped", 0, 0, 0, "", "script", "error",
                              (std::string("script message block dropped: ") + why).c_str());
}

bool HasScripts(const CItem* item) {
    const CObjAttachments* set = item->ScriptAttachments();
    return set && set->scripts;
}

void SendTo(const std::vector<u32>& serials, u32 sender, const std::string& name,
            const CScriptList& args) {
    const std::vector<TriggerValue> values = {TriggerValue::List(&args)};
    const size_t allowed = BroadcastReceiverBound(name, args);
    size_t sent = 0;
    for (u32 serial : serials) {
        // The bound counts messages sent, not serials passed over, so vanished or scriptless
        // objects use up none of it. A broadcast with exactly `allowed` receivers ends with the
        // loop and logs no cut.
        if (sent == allowed) {
            LogBroadcastCut(name, sent);
            return;
        }
        // A broadcast is one builtin call: it stops where its handler's time runs out.
        if (StopRunningThreadOutOfTime()) return;
        CItem* object = g_objectManager.FindBySerial(serial);
        // An earlier handler may have removed this object or its scripts since the serial was
        // collected. For a message to a single object this is the only test of its target.
        if (!object || !HasScripts(object)) continue;
        SendScriptMessage(object, sender, name.c_str(), values, "x");
        ++sent;
    }
}

// The serials of the objects standing exactly on a tile inside the grid, in chain order.
void CollectOnTile(std::vector<u32>& out, int x, int y) {
    if (!g_sectorGrid.Contains(x, y)) return;
    for (CItem* item = g_sectorGrid.CellAt(x, y)->objects; item; item = item->GetNextSibling()) {
        const Location& at = item->GetLocation();
        // A cell covers 8 by 8 tiles, so its chain also holds objects of neighbouring tiles and
        // the exact position must be compared.
        if (at.x == x && at.y == y && HasScripts(item)) out.push_back(item->GetSerial());
    }
}

// The objects on the tiles of the square, row by row from the north, each row from the west,
// each tile in its cell's chain order. Only the part of the square inside the grid is
// visited, so a huge range costs no more than the grid.
void CollectInSquare(std::vector<u32>& out, int x, int y, u32 range) {
    const s64 x0 = g_sectorGrid.GetX0(), y0 = g_sectorGrid.GetY0();
    // The bounds are worked out in 64 bits because `range` can be any u32 value: x - 4294967295
    // would not fit 32 bits.
    const s64 xLow = std::max<s64>(s64(x) - range, x0);
    // The grid's last column is x0 + columns * 8 - 1: with x0 = 0 and 10 columns of cells, tile
    // 79.
    const s64 xHigh = std::min<s64>(s64(x) + range, x0 + s64(g_sectorGrid.GetColumns()) * 8 - 1);
    const s64 yLow = std::max<s64>(s64(y) - range, y0);
    const s64 yHigh = std::min<s64>(s64(y) + range, y0 + s64(g_sectorGrid.GetRows()) * 8 - 1);
    if (xLow > xHigh || yLow > yHigh) return;
    struct Found {
        s16 y, x;
        u32 serial;
    };
    std::vector<Found> found;
    // Steps to the start of the next cell, not by a plain 8, as the square may begin inside one.
    // With y0 = 0 and a start at 13 the next value is (13 / 8 + 1) * 8 = 16, then 24, so no row of
    // cells is skipped or met twice.
    for (s64 cy = yLow; cy <= yHigh; cy = y0 + ((cy - y0) / 8 + 1) * 8) {
        for (s64 cx = xLow; cx <= xHigh; cx = x0 + ((cx - x0) / 8 + 1) * 8) {
            const SectorCell* cell = g_sectorGrid.CellAt(int(cx), int(cy));
            if (!cell) continue;
            for (CItem* item = cell->objects; item; item = item->GetNextSibling()) {
                const Location& at = item->GetLocation();
                // Cells at the rim reach beyond the square, so each object is tested against the
                // bounds itself.
                if (at.x >= xLow && at.x <= xHigh && at.y >= yLow && at.y <= yHigh &&
                    HasScripts(item))
                    found.push_back({at.y, at.x, item->GetSerial()});
            }
        }
    }
    // Tile order; within a tile the chain order, which the stable sort keeps.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    for (const Found& f : found)
        out.push_back(f.serial);
}

}  // namespace

size_t BroadcastReceiverBound(const std::string& name, const CScriptList& args) {
    // One receiver's copy: its list, packed for its handler, and the name.
    const ScriptListWeight w = args.Weight();
    // Counting at least one list node keeps `each` above zero even for an empty name and list, so
    // the division below is sound.
    const size_t each = name.size() +
                        sizeof(CScriptListNode) * static_cast<size_t>(std::max(w.items, 1)) +
                        static_cast<size_t>(std::max(w.textBytes, 0));
    // The inner maximum of 1 lets a message heavier than the whole copy budget still count as one
    // receiver's worth.
    return std::min(kMaxBroadcastReceivers, std::max<size_t>(1, kMaxBroadcastCopyBytes / each));
}

void LogBroadcastCut(const std::string& name, size_t sent) {
    GetLogSink().LogRepeating("broadcast cut", 0, 0, 0, "", "script", "warning",
                              ("script message " + QuoteForLog(name) + " stopped after " +
                               std::to_string(sent) + " receivers: one broadcast reaches at most " +
                               std::to_string(kMaxBroadcastReceivers) + " and copies at most " +
                               std::to_string(kMaxBroadcastCopyBytes >> 20) + " MiB of its message")
                                  .c_str());
}

std::string MessageNameTooLong(size_t bytes) {
    return "a message name of " + std::to_string(bytes) + " bytes (at most " +
           std::to_string(kMaxScriptMessageNameBytes) + ")";
}

// The block does not record its form, so DeliverMessageBlock must be given the same one. Of the
// place only x and y are written; the height plays no part in choosing receivers.
void BuildMessageBlock(CByteBuffer& out, MessageForm form, u32 target, const Location& at,
                       int range, const char* name, const CScriptList& args) {
    if (form == MessageForm::kObject) {
        out.AppendU32(target);
    } else {
        out.AppendS16(at.x);
        out.AppendS16(at.y);
        if (form == MessageForm::kSquare) out.AppendU32(static_cast<u32>(range));
    }
    // The length includes the terminator, which the reader insists on: the name "hi" is written as
    // 3, then `h`, `i` and a zero.
    const size_t n = std::strlen(name) + 1;
    out.AppendU32(static_cast<u32>(n));
    out.Append(name, n);
    out.AppendU32(static_cast<u32>(args.Count()));
    std::string text;
    AppendListText(text, &args);
    out.Append(text.c_str(), text.size() + 1);
}

// True means the block was well formed, even when no object received the message; false means it
// was dropped with a log line and nothing was sent.
bool DeliverMessageBlock(MessageForm form, u32 sender, const u8* block, size_t length) {
    BlockReader r{block, block + length};
    u32 target = 0, range = 0;
    s16 x = 0, y = 0;
    if (form == MessageForm::kObject) {
        target = r.U32();
    } else {
        x = r.S16();
        y = r.S16();
        if (form == MessageForm::kSquare) range = r.U32();
    }
    const u32 n = r.U32();
    // The order matters: `n` must be known to be above zero and within the remaining bytes before
    // r.p[n - 1] is read.
    if (!r.ok || n == 0 || n > static_cast<u32>(r.end - r.p) || r.p[n - 1] != 0) {
        LogBadBlock("the message name runs past the block");
        return false;
    }
    if (n - 1 > kMaxScriptMessageNameBytes) {
        LogBadBlock(MessageNameTooLong(n - 1).c_str());
        return false;
    }
    const std::string name(reinterpret_cast<const char*>(r.p), n - 1);
    r.p += n;
    const u32 k = r.U32();
    // A zero byte has to follow somewhere in the block, so even an empty argument list needs its
    // terminator.
    if (!r.ok || std::find(r.p, r.end, u8(0)) == r.end) {
        LogBadBlock("the argument list runs past the block");
        return false;
    }
    const char* text = reinterpret_cast<const char*>(r.p);
    const char* textEnd = reinterpret_cast<const char*>(r.end);
    while (text < textEnd && *text == ' ')
        ++text;
    CScriptList args;
    // The count is cut to the largest int before the cast, so 0x80000000 becomes 2147483647 and
    // not a negative number.
    ReadListText(text, textEnd, args, static_cast<int>(std::min<u32>(k, 0x7FFFFFFF)));

    // The list is complete before anything is sent, so objects that handlers create or move onto
    // the tiles do not join this broadcast.
    std::vector<u32> receivers;
    switch (form) {
        case MessageForm::kObject:
            receivers.push_back(target);
            break;
        case MessageForm::kTile:
            CollectOnTile(receivers, x, y);
            break;
        case MessageForm::kSquare:
            CollectInSquare(receivers, x, y, range);
            break;
    }
    SendTo(receivers, sender, name, args);
    return true;
}

namespace {
// The handlers get the list as read back from its text form, not the caller's own list. An
// overlong name is refused here, before a block is built for it.
void Broadcast(MessageForm form, u32 target, const Location& at, int range, u32 sender,
               const char* name, const CScriptList& args) {
    if (!name) name = "";
    if (std::strlen(name) > kMaxScriptMessageNameBytes) {
        LogBadBlock(MessageNameTooLong(std::strlen(name)).c_str());
        return;
    }
    CByteBuffer block;
    BuildMessageBlock(block, form, target, at, range, name, args);
    DeliverMessageBlock(form, sender, block.Data(), static_cast<size_t>(block.Length()));
}
}  // namespace

void SendMultiMessage(u32 target, u32 sender, const char* name, const CScriptList& args) {
    Broadcast(MessageForm::kObject, target, Location(), 0, sender, name, args);
}
void SendMultiMessageToLoc(const Location& at, u32 sender, const char* name,
                           const CScriptList& args) {
    Broadcast(MessageForm::kTile, 0, at, 0, sender, name, args);
}
void SendMultiMessageToRange(const Location& at, int range, u32 sender, const char* name,
                             const CScriptList& args) {
    Broadcast(MessageForm::kSquare, 0, at, range, sender, name, args);
}
