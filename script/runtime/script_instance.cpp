/*
 * Holds the member values of one script instance, counts what they would take in a save, and ties
 * the instance to a world object. The constructor counts a fixed weight for names and entries; the
 * length of text members is counted later through AdmitText, and countedText_ remembers how much.
 * MemberTextWrites surrounds a builtin call that may write into members: Collect runs before it,
 * AdmitMembers after it, and a growth past the bound is rolled back. Bind attaches the instance
 * and registers its listeners, and TearDown undoes that for good.
 */
#include "script/runtime/script_instance.h"

#include <algorithm>

#include "core/cstr.h"
#include "core/custr.h"
#include "script/language/script_class.h"
#include "script/language/script_value.h"
#include "script/language/trigger_table.h"
#include "script/runtime/builtin_call.h"
#include "script/runtime/obj_attachments.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/script_list.h"
#include "script/runtime/script_thread.h"
#include "script/runtime/script_world_link.h"

namespace {

// What a name counts: the save writes it escaped, at most twice as long.
u64 NameWeight(const std::string& name) {
    return kSavedBytesPerTextByte * name.size();
}

bool IsText(u8 type) {
    return type == kTypeString || type == kTypeUString;
}

}  // namespace

// Counts the fixed weight without asking whether it is admitted. A class with a 4 byte name and
// one member called "this" counts 32 + 8 for the record and 64 + 8 for the member, 112 in all.
CScriptInstance::CScriptInstance(const CScriptClass* cls) : cls_(cls) {
    const auto& entries = cls->members.entries;
    members_.assign(entries.size(), ScriptSlot{});
    // The record: the class's name and the member count, then each member's type word, name
    // and value (one item; a list's own items and any text are counted apart).
    fixedWeight_ = kSavedBytesPerItem + NameWeight(cls->name);
    for (size_t k = 0; k < entries.size(); ++k) {
        // The slot is filled through its list pointer whatever the member's type. The destructor
        // frees it by the same class entry, so the entry types must not change while an instance
        // lives.
        members_[k].l = static_cast<CScriptList*>(NewScriptObjectOfType(entries[k].type));
        fixedWeight_ += 2 * kSavedBytesPerItem + NameWeight(entries[k].name);
        if (entries[k].type == kTypeList && members_[k].l) members_[k].l->CountAsSavedData(true);
        if (IsText(entries[k].type)) textMembers_.push_back(static_cast<int>(k));
    }
    // Runs parallel to textMembers_: the same position in both belongs to the same member.
    countedText_.assign(textMembers_.size(), 0);
    CountScriptData(static_cast<s64>(fixedWeight_));
}

// Takes off what was counted, not what the texts measure now, so the total gets back exactly the
// share this instance put in even if a text changed uncounted.
CScriptInstance::~CScriptInstance() {
    s64 text = 0;
    for (s64 bytes : countedText_)
        text += bytes;
    CountScriptData(-static_cast<s64>(fixedWeight_) -
                    static_cast<s64>(kSavedBytesPerTextByte) * text);
    const auto& entries = cls_->members.entries;
    for (size_t k = 0; k < entries.size() && k < members_.size(); ++k)
        FreeScriptObjectOfType(entries[k].type, members_[k].l);
}

// Recognises a member by the address of its text object, not by its contents. Null is turned away
// first, as it would match a member whose slot is empty.
int CScriptInstance::TextMemberOf(const void* object) const {
    if (!object) return -1;
    for (int k : textMembers_)
        if (members_[static_cast<size_t>(k)].l == object) return k;
    return -1;
}

// The index is a position in the class's member table and must name a text member, because any
// type but string is read as a wide string.
s64 CScriptInstance::TextBytesOf(int index) const {
    const ScriptSlot& slot = members_[static_cast<size_t>(index)];
    if (!slot.l) return 0;
    if (cls_->members.entries[static_cast<size_t>(index)].type == kTypeString)
        return slot.s->GetLength();
    return UStringTextBytes(slot.q->GetLength());
}

namespace {

// The position of a text member in the instance's list of them.
size_t TextSlot(const std::vector<int>& textMembers, int index) {
    // Gives the list's size when the index is not a text member; callers compare against
    // countedText_.size() to skip it.
    return static_cast<size_t>(std::find(textMembers.begin(), textMembers.end(), index) -
                               textMembers.begin());
}

}  // namespace

// Each member may appear once in the list, or its growth is counted twice. One text going from 10
// to 25 bytes and another from 8 to 3 give (15 - 5) * 2 = 20; the result is negative when texts
// shrink overall.
s64 CScriptInstance::TextGrowth(const std::vector<std::pair<int, s64>>& bytes) const {
    s64 growth = 0;
    for (const auto& [index, size] : bytes) {
        const size_t slot = TextSlot(textMembers_, index);
        if (slot < countedText_.size()) growth += size - countedText_[slot];
    }
    return static_cast<s64>(kSavedBytesPerTextByte) * growth;
}

// Takes the new sizes only; the texts themselves are not touched. On refusal the total and
// countedText_ stay as they were, so the caller has to put the texts back.
bool CScriptInstance::AdmitText(const std::vector<std::pair<int, s64>>& bytes,
                                std::string* why) {
    const s64 growth = TextGrowth(bytes);
    // Texts that shrink or keep their size pass even when the total is already over the bound,
    // since refusing them could not help.
    if (growth > 0 && !ScriptDataAdmits(static_cast<u64>(growth))) {
        if (why && !bytes.empty()) {
            const auto& entry = cls_->members.entries[static_cast<size_t>(bytes.front().first)];
            *why = ScriptDataOverBound("script member '" + entry.name + "' of " + cls_->name,
                                       static_cast<u64>(growth));
        }
        return false;
    }
    CountScriptData(growth);
    for (const auto& [index, size] : bytes) {
        const size_t slot = TextSlot(textMembers_, index);
        if (slot < countedText_.size()) countedText_[slot] = size;
    }
    return true;
}

void CScriptInstance::RecountTexts() {
    std::vector<std::pair<int, s64>> bytes;
    for (int k : textMembers_)
        bytes.emplace_back(k, TextBytesOf(k));
    // With the bound off AdmitText cannot refuse, which is why its result is ignored. The object
    // must live until the call has returned.
    const ScriptDataBoundOff counted;
    AdmitText(bytes, nullptr);
}

// Finds the members handed to the call by address and takes them all, whether the call will write
// to them or only read. instance_ is set only when one was found, and the other methods rely on
// it.
void MemberTextWrites::Collect(CScriptInstance* instance, const BuiltinValue* args, int count) {
    for (int k = 0; k < count; ++k) {
        const BuiltinValue& a = args[k];
        const void* object = a.kind == ArgKind::String    ? static_cast<const void*>(a.s)
                             : a.kind == ArgKind::UString ? static_cast<const void*>(a.q)
                                                          : nullptr;
        const int member = instance->TextMemberOf(object);
        // A member passed twice is listed once; AdmitText would otherwise count its growth double.
        if (member >= 0 && std::find(members_.begin(), members_.end(), member) == members_.end())
            members_.push_back(member);
    }
    if (members_.empty()) return;
    instance_ = instance;
    // What the call could add at most: each member made a text at the limit of script text.
    const u64 most = members_.size() * kSavedBytesPerTextByte * kMaxScriptTextBytes;
    // If even the worst case fits, the call cannot be refused for its own texts, and the cost of
    // copying them is saved. kept_ then stays empty.
    if (ScriptDataAdmits(most)) return;
    for (int member : members_) {
        const u8 type = instance->GetClass()->members.entries[static_cast<size_t>(member)].type;
        void* copy = NewScriptObjectOfType(type);
        if (type == kTypeString)
            *static_cast<CStr*>(copy) = *instance->Member(member).s;
        else
            *static_cast<CUStr*>(copy) = *instance->Member(member).q;
        // Pushed in the order of members_, so the copy at k belongs to the member at k.
        kept_.push_back(copy);
    }
}

// Finds each copy's type through the member at the same position. The pointers stay in kept_
// afterwards, so this must run only once.
void MemberTextWrites::FreeKept() {
    for (size_t k = 0; k < kept_.size(); ++k) {
        const int member = members_[k];
        FreeScriptObjectOfType(
            instance_->GetClass()->members.entries[static_cast<size_t>(member)].type, kept_[k]);
    }
}

// Runs when the call has already written, so it measures the members as they are now and either
// counts them or undoes the writes.
bool MemberTextWrites::AdmitMembers(std::string* why) {
    std::vector<std::pair<int, s64>> bytes;
    for (int member : members_)
        bytes.emplace_back(member, instance_->TextBytesOf(member));
    if (instance_->AdmitText(bytes, why)) return true;
    // Not admitted: the values from before the call go back. They were kept wherever the
    // call alone could pass the bound; should something else the call did have brought the
    // world there, nothing was kept and the members are emptied instead.
    for (size_t k = 0; k < members_.size(); ++k) {
        ScriptSlot& slot = instance_->Member(members_[k]);
        const bool isString =
            instance_->GetClass()->members.entries[static_cast<size_t>(members_[k])].type ==
            kTypeString;
        if (k < kept_.size() && isString) {
            *slot.s = *static_cast<CStr*>(kept_[k]);
        } else if (k < kept_.size()) {
            *slot.q = *static_cast<CUStr*>(kept_[k]);
        } else if (isString) {
            slot.s->Clear();
        } else {
            slot.q->Clear();
        }
    }
    // Brings the count in line with what the members hold now. Restored texts have their counted
    // length again, while emptied ones give their share back.
    instance_->RecountTexts();
    return false;
}

// Only records the object; attaching and registering is Bind's work. The first member is
// recognised by its position and type, not by its name.
void CScriptInstance::SetObject(CBaseObject* object, u32 serial) {
    object_ = object;
    serial_ = serial;
    // The member "this" holds the object's serial.
    if (!members_.empty() && cls_->members.entries[0].type == kTypeObject)
        members_[0].i = static_cast<s32>(serial);
}

// Fails before changing anything when there is no object, no slot for its set, or the instance was
// torn down.
bool CScriptInstance::Bind(CBaseObject* object) {
    ScriptObjectServices& objects = GetScriptObjectServices();
    CObjAttachments** slot = object ? objects.AttachmentsOf(object) : nullptr;
    if (!slot || tornDown_) return false;
    ObjScripts::Attach(*slot, this);
    // Keeps the address of the object's pointer slot, not the set, since the set may be deleted
    // and made again. The slot must stay where it is while the instance is bound.
    set_ = slot;
    SetObject(object, objects.SerialOf(object));
    for (const TriggerHandler* h = cls_->handlers[kTriggerTime]; h; h = h->next)
        GetScriptTimeServices().RegisterTime(this, h->textArg.c_str());
    // Registers once for each handler, and TearDown removes once for each, so the two loops must
    // stay alike.
    for (const TriggerHandler* h = cls_->handlers[kTriggerMoon]; h; h = h->next)
        GetScriptTimeServices().AddMoonListener(this);
    // Comes last, when the instance is already in the set and has its object.
    if (!objects.IsDetached(object)) objects.RenewRangeListeners(object);
    return true;
}

// May be called again without effect. Threads are killed first, while the instance still has its
// object and its set.
void CScriptInstance::TearDown() {
    if (tornDown_) return;
    KillThreadsOfInstance(this);
    tornDown_ = true;
    // An instance that was never bound has no listeners to remove.
    if (!object_ && !set_) return;
    ScriptObjectServices& objects = GetScriptObjectServices();
    if (cls_->handlers[kTriggerTime]) {
        GetScriptTimeServices().DropDeferredTriggers(this);
        for (const TriggerHandler* h = cls_->handlers[kTriggerTime]; h; h = h->next)
            GetScriptTimeServices().UnregisterTime(this, h->textArg.c_str());
    }
    for (const TriggerHandler* h = cls_->handlers[kTriggerMoon]; h; h = h->next)
        GetScriptTimeServices().RemoveMoonListener(this);
    CBaseObject* object = object_;
    // A forgotten set means the object itself is being destroyed: leave it alone.
    const bool linked = set_ != nullptr;
    if (set_) ObjScripts::Unlink(*set_, this);
    set_ = nullptr;
    object_ = nullptr;
    // Renewed only after the unlinking, so the object's remaining scripts are what counts and this
    // one is no longer among them.
    if (linked && object && !objects.IsDetached(object)) objects.RenewRangeListeners(object);
}
