/*
 * Keeps the live boards in a linked list threaded through the board objects and holds each message
 * as a child item whose data sits in object variables. Post checks the limits, puts a new item on
 * the board and only then fills in its variables. Clearing and expiry both go through
 * DeleteMessage, which refuses a message that still has replies. Removing an item can run scripts
 * that delete other items or the board itself, so the walks collect serials first and look each
 * one up again.
 */
#include "server/world/items/bulletin_board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/cstr.h"
#include "core/loop_state.h"
#include "script/language/script_value.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_list.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"

CBulletinBoard* CBulletinBoard::s_first = nullptr;
int CBulletinBoard::s_count = 0;

namespace {
void AppendString(CScriptList& list, const std::string& text) {
    CStr s(text.c_str());
    list.Append(kTypeString, ScriptListValue::Ptr(&s));
}

void SetInt(CObjAttachments*& set, const char* name, s32 value) {
    ObjVars::Set(set, name, kTypeInt, ScriptListValue::Int(value));
}
}  // namespace

CBulletinBoard::CBulletinBoard() {
    next_ = s_first;
    if (s_first) s_first->prev_ = this;
    s_first = this;
    ++s_count;
}

CBulletinBoard::~CBulletinBoard() {
    if (prev_) prev_->next_ = next_;
    else if (s_first == this) s_first = next_;
    if (next_) next_->prev_ = prev_;
    next_ = prev_ = nullptr;
    --s_count;
    // The container's destructor takes what is left, with no triggers: a destructor runs no
    // script, which could delete the board again.
}

void CBulletinBoard::DeleteContents() {
    // Copied to a local because the board may be gone after the next call, when reading serial_
    // would touch freed memory.
    const u32 serial = serial_;
    DeleteAllMessages();
    if (IsObjectAlive(serial, this)) CContainer::DeleteContents();
}

void CBulletinBoard::DeleteAllMessages() {
    const u32 serial = serial_;
    // Each pass removes the messages without replies, which frees their parents for a later pass.
    // For A, its reply B and B's reply C, held in that order, the first pass deletes C, the second
    // B and the third A.
    while (firstChild_) {
        bool deleted = false;
        std::vector<u32> children;
        for (CItem* c = firstChild_; c; c = c->GetNextSibling()) children.push_back(c->GetSerial());
        for (u32 childSerial : children) {
            CItem* child = g_objectManager.FindBySerial(childSerial);
            if (!child || child->GetContainer() != this) continue;
            if (DeleteMessage(child, nullptr) == 0) deleted = true;
            if (!IsObjectAlive(serial, this)) return;
        }
        // A pass that deletes nothing ends the work; messages naming each other as parent would
        // otherwise keep the loop going forever.
        if (!deleted) return;
    }
}

CBulletinBoard* CBulletinBoard::FindClosest(const Location& at) {
    CBulletinBoard* best = nullptr;
    int bestDistance = 0;
    for (CBulletinBoard* b = s_first; b; b = b->next_) {
        if (b->GetContainer() || b->detached_) continue;
        const Location& where = b->GetLocation();
        // The larger of the two axis distances counts: 3 across and 7 down is 7; height is
        // ignored. On a tie the board met first stays, which is the newer one, as the constructor
        // links at the front.
        const int d = std::max(std::abs(where.x - at.x), std::abs(where.y - at.y));
        if (!best || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

int CBulletinBoard::CountMessagesBy(const char* name) const {
    int count = 0;
    for (const CItem* c = firstChild_; c; c = c->GetNextSibling()) {
        // Post puts the name first in this list. The match is by name alone, so posters with the
        // same name share one allowance.
        const CScriptList* look = ObjVars::GetList(c->ScriptAttachments(), "poster");
        const CScriptListNode* first = look ? look->Head() : nullptr;
        if (first && first->tag == kTypeString && first->value.s &&
            std::strcmp(first->value.s->CText(), name) == 0)
            ++count;
    }
    return count;
}

BoardPostRefusal CBulletinBoard::RoomFor(const CMobile* poster) const {
    int held = 0;
    for (const CItem* c = firstChild_; c; c = c->GetNextSibling())
        ++held;
    if (held >= kMostBoardMessages) return BoardPostRefusal::kBoardFull;
    if (poster && CountMessagesBy(poster->GetRealName() ? poster->GetRealName() : "") >=
                      kMostMessagesPerPoster)
        return BoardPostRefusal::kPosterFull;
    return BoardPostRefusal::kNone;
}

CItem* CBulletinBoard::Post(CMobile* poster, CItem* parent, const std::string& subject,
                            const std::vector<std::string>& lines, const BoardPostClock& clock,
                            BoardPostRefusal* refusal) {
    BoardPostRefusal unused;
    BoardPostRefusal& why = refusal ? *refusal : unused;
    why = RoomFor(poster);
    if (why != BoardPostRefusal::kNone) return nullptr;
    // Set ahead so that each early return below reports it; it is cleared once the message is on
    // the board.
    why = BoardPostRefusal::kNotMade;
    CItem* message = g_objectManager.CreateItem(kMessageGraphic);
    if (!message) return nullptr;
    const u32 serial = message->GetSerial();
    if (!message->AddToContainer(this, Location(0, 0, 0))) {
        if (IsObjectAlive(serial, message)) message->DeleteSelf();
        return nullptr;
    }
    if (!IsObjectAlive(serial, message)) return nullptr;
    why = BoardPostRefusal::kNone;
    CObjAttachments*& vars = message->ScriptAttachments();
    // Despite its name this holds the parent's serial, 0 for a message that starts a thread;
    // HasReplies matches against it.
    ObjVars::Set(vars, "msgId", kTypeObject,
                 ScriptListValue::Int(static_cast<s32>(parent ? parent->GetSerial() : 0)));
    SetInt(vars, "msgDay", clock.day);
    SetInt(vars, "msgTime", static_cast<s32>(GetLoopTime()));
    if (poster) {
        CScriptList look;
        AppendString(look, poster->GetRealName() ? poster->GetRealName() : "");
        look.Append(kTypeInt, ScriptListValue::Int(poster->GetType()));
        look.Append(kTypeInt, ScriptListValue::Int(poster->GetHue()));
        for (int layer : kPaperdollLayerOrder) {
            const CItem* worn = poster->GetLayer(layer);
            if (!worn) continue;
            look.Append(kTypeInt, ScriptListValue::Int(worn->GetType()));
            look.Append(kTypeInt, ScriptListValue::Int(worn->GetHue()));
        }
        ObjVars::Set(vars, "poster", kTypeList, ScriptListValue::Ptr(&look));
    }
    SetInt(vars, "postTime", clock.MinutesIntoWeek());
    CScriptList text;
    AppendString(text, subject);
    // The line count travels in a byte.
    const size_t count = lines.size() > 255 ? 255 : lines.size();
    for (size_t i = 0; i < count; ++i) AppendString(text, lines[i]);
    ObjVars::Set(vars, "postText", kTypeList, ScriptListValue::Ptr(&text));
    return message;
}

bool CBulletinBoard::HasReplies(u32 serial) const {
    for (const CItem* c = firstChild_; c; c = c->GetNextSibling()) {
        u32 parent = 0;
        if (ObjVars::GetObject(c->ScriptAttachments(), "msgId", parent) && parent == serial)
            return true;
    }
    return false;
}

u32 CBulletinBoard::DeleteMessage(CItem* message, CPlayer* requester) {
    if (!message || message->GetContainer() != this) return 1;
    // A null requester, as used by clearing and expiry, skips the owner test, and so does a player
    // who is editing. For others a missing "msgOwner" refuses like a wrong one, and the answer is
    // the requester's serial instead of 1.
    if (requester && !requester->IsEditing()) {
        u32 owner = 0;
        if (!ObjVars::GetObject(message->ScriptAttachments(), "msgOwner", owner) ||
            owner != requester->GetSerial())
            return requester->GetSerial();
    }
    if (HasReplies(message->GetSerial())) return 1;
    message->DeleteSelf();
    return 0;
}

void CBulletinBoard::ExpireMessages() {
    const u32 serial = serial_;
    const u32 now = GetLoopTime();
    std::vector<u32> children;
    for (CItem* c = firstChild_; c; c = c->GetNextSibling()) children.push_back(c->GetSerial());
    for (u32 childSerial : children) {
        CItem* child = g_objectManager.FindBySerial(childSerial);
        if (!child || child->GetContainer() != this) continue;
        s32 posted = 0;
        ObjVars::GetInt(child->ScriptAttachments(), "msgTime", posted);
        // The unsigned subtraction stays right when the clock wraps: posted at 4294967000 with now
        // at 704 gives an age of 1000.
        const s32 age = static_cast<s32>(now - static_cast<u32>(posted));
        // An old message with replies is refused here and stays until a later call finds them
        // gone.
        if (age >= kMessageLifetimeMs) DeleteMessage(child, nullptr);
        if (!IsObjectAlive(serial, this)) return;
    }
}

void CBulletinBoard::ExpireAllBoards() {
    // A message's destruction may run scripts that delete boards: walk by serial.
    std::vector<u32> boards;
    for (CBulletinBoard* b = s_first; b; b = b->next_) boards.push_back(b->GetSerial());
    for (u32 serial : boards) {
        CItem* item = g_objectManager.FindBySerial(serial);
        // The serial may by now name nothing or some other item, so the type is tested before the
        // cast.
        if (item && item->IsBulletinBoard()) static_cast<CBulletinBoard*>(item)->ExpireMessages();
    }
}
