/*
 * Builds the packets that open a board and that carry one of its messages, as a summary or in
 * full. A message's content is read from script variables on its item: the lists "poster" and
 * "postText", a time and a parent id. The small helpers turn a missing or wrongly typed list entry
 * into empty text or 0, so the fields after it keep their places.
 */
#include "server/net/packets/board_packets.h"

#include <cstdio>
#include <cstring>

#include "core/cstr.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/items/item.h"
#include "server/world/map/tile_data.h"

namespace {
// With the terminator this makes 255, the most the length byte can hold.
constexpr size_t kMaxBoardText = 254;

// The length byte counts the terminator: "Hello" goes out as 6, five letters and a 0. Null is sent
// like empty text, as 1 and a 0.
void AppendBoardString(PacketWriter& w, const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n > kMaxBoardText) n = kMaxBoardText;
    w.AppendByte(static_cast<u8>(n + 1));
    w.AppendBytes(text, n);
    w.AppendByte(0);
}

// A missing list reads like one without the entry. The helpers below accept the null this gives,
// so calls can be nested without checks.
const CScriptListNode* Node(const CScriptList* list, s32 index) {
    return list ? list->NodeAt(index) : nullptr;
}
bool IsInt(const CScriptListNode* n) {
    return n && n->tag == kTypeInt;
}
bool IsString(const CScriptListNode* n) {
    return n && n->tag == kTypeString;
}
const char* TextOf(const CScriptListNode* n) {
    return IsString(n) && n->value.s ? n->value.s->CText() : "";
}
u16 IntOf(const CScriptListNode* n) {
    return IsInt(n) ? static_cast<u16>(n->value.i) : 0;
}

// The poster's body, hue and worn pairs: all 0 unless the list starts with a name and a body;
// the hue and pairs 0 unless the third entry is an int. A lone last graphic is not sent.
void AppendPosterLook(PacketWriter& w, const CScriptList* poster) {
    const CScriptListNode* name = Node(poster, 0);
    const CScriptListNode* body = Node(poster, 1);
    const CScriptListNode* hue = Node(poster, 2);
    if (!IsString(name) || !IsInt(body)) {
        w.AppendShort(0);
        w.AppendShort(0);
        w.AppendByte(0);
        return;
    }
    w.AppendShort(IntOf(body));
    if (!IsInt(hue)) {
        w.AppendShort(0);
        w.AppendByte(0);
        return;
    }
    w.AppendShort(IntOf(hue));
    // The name, body and hue come first, so a list of 8 entries has 5 left and gives 2 pairs. The
    // number must be known here because it is written before the pairs.
    s32 pairs = (poster->Count() - 3) / 2;
    if (pairs > 255) pairs = 255;
    w.AppendByte(static_cast<u8>(pairs));
    const CScriptListNode* n = poster->Next(hue);
    for (s32 i = 0; i < pairs && n; ++i) {
        const CScriptListNode* second = poster->Next(n);
        if (!second) break;
        w.AppendShort(IntOf(n));
        w.AppendShort(IntOf(second));
        n = poster->Next(second);
    }
}

// The first entry is the subject, which is sent elsewhere, so a list of 4 gives 3 lines. If that
// entry is no string, no lines are sent, whatever follows it.
void AppendLines(PacketWriter& w, const CScriptList* text) {
    const CScriptListNode* subject = Node(text, 0);
    if (!IsString(subject)) {
        w.AppendByte(0);
        return;
    }
    s32 count = text->Count() - 1;
    if (count > 255) count = 255;
    w.AppendByte(static_cast<u8>(count));
    const CScriptListNode* n = text->Next(subject);
    // A line that is not a string is sent as empty text rather than left out, since the count is
    // already written.
    for (s32 i = 0; i < count && n; ++i, n = text->Next(n)) AppendBoardString(w, TextOf(n));
}
}  // namespace

// The time is counted in minutes, 1440 to a day, with days from 0: 1505 gives "Day 1 @ 1:05".
void FormatPostTime(s32 postTime, char* out, size_t size) {
    std::snprintf(out, size, "Day %d @ %d:%02d", postTime / 1440, (postTime % 1440) / 60,
                  postTime % 60);
}

bool BuildBoardOpenPacket(PacketWriter& w, const CItem& board) {
    w.Begin(kBoardPacketId, true);
    w.AppendByte(0);
    w.AppendLong(board.GetSerial());
    // The name comes from the tile data for the board's type, so boards of one type show the same
    // name.
    w.AppendFixedText(GetTileData().Static(board.GetType()).name, kBoardNameWidth);
    return w.Ok();
}

bool BuildBoardMessagePacket(PacketWriter& w, const CItem& message, BoardMessageForm form) {
    const CObjAttachments* vars = message.ScriptAttachments();
    const CScriptList* poster = ObjVars::GetList(vars, "poster");
    const CScriptList* text = ObjVars::GetList(vars, "postText");
    const CItem* board = message.GetContainer();
    w.Begin(kBoardPacketId, true);
    w.AppendByte(static_cast<u8>(form));
    // A message that lies in no container is sent with 0 as its board.
    w.AppendLong(board ? board->GetSerial() : 0);
    w.AppendLong(message.GetSerial());
    // Only the summary carries the parent's serial, so the fields after it start four bytes later
    // than in the full form.
    if (form == BoardMessageForm::kSummary) {
        u32 parent = 0;
        ObjVars::GetObject(vars, "msgId", parent);
        w.AppendLong(parent);
    }
    AppendBoardString(w, TextOf(Node(poster, 0)));
    AppendBoardString(w, TextOf(Node(text, 0)));
    s32 postTime = 0;
    ObjVars::GetInt(vars, "postTime", postTime);
    char when[48];
    FormatPostTime(postTime, when, sizeof when);
    AppendBoardString(w, when);
    // The poster's look and the lines of text follow only in the full form, in this order.
    if (form == BoardMessageForm::kFull) {
        AppendPosterLook(w, poster);
        AppendLines(w, text);
    }
    return w.Ok();
}
