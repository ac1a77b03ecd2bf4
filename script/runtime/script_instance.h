#pragma once
// A script instance: one script class attached to one world object, holding the class's
// member variables for that object.
//
// Members are saved with the world, so what they hold counts against the world's bound on
// script data (obj_attachments.h) from the instance's making to its freeing: its class and
// member names and its fixed-size values at once, its list members through the lists
// themselves (a growth past the bound is refused there), and its string and ustring members'
// text as last weighed (AdmitText, MemberTextWrites): a write that would pass the bound is
// refused and the member keeps its value.
//
// Ownership: instances are owned by the instance registry (NewScriptInstance). Release
// tears an instance down at once (its threads are killed, it leaves its object and stops
// listening) but keeps the record and its member storage until FreeReleasedInstances, which
// the world tick calls at the start of each pulse and which does nothing while any script
// thread or trigger dispatch is running. So a pointer held by a running thread or a dispatch
// in progress stays valid, and IsTornDown tells that the instance is dead.
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "script/runtime/script_slot.h"

class CBaseObject;
class CScriptClass;
class CObjAttachments;
struct BuiltinValue;

class CScriptInstance {
public:
    explicit CScriptInstance(const CScriptClass* cls);
    ~CScriptInstance();
    CScriptInstance(const CScriptInstance&) = delete;
    CScriptInstance& operator=(const CScriptInstance&) = delete;

    const CScriptClass* GetClass() const { return cls_; }
    bool IsTornDown() const { return tornDown_; }
    CBaseObject* GetObject() const { return object_; }
    u32 GetObjectSerial() const { return serial_; }

    ScriptSlot& Member(int index) { return members_[static_cast<size_t>(index)]; }
    int MemberCount() const { return static_cast<int>(members_.size()); }

    bool HasTextMembers() const { return !textMembers_.empty(); }
    // The index of the string or ustring member whose own object this is, or -1.
    int TextMemberOf(const void* object) const;
    // The text bytes a string or ustring member holds now (two a ustring unit).
    s64 TextBytesOf(int index) const;
    // What the text members' counted weight grows by when they hold `bytes` text bytes each
    // (pairs of member index and bytes); negative when it shrinks.
    s64 TextGrowth(const std::vector<std::pair<int, s64>>& bytes) const;
    // Counts the text members at those sizes: false, counting nothing, when the growth would
    // take the world's script data past its bound (`why` says so; the first member named).
    bool AdmitText(const std::vector<std::pair<int, s64>>& bytes, std::string* why);
    // Weighs every text member again, refusing nothing (after a load wrote them).
    void RecountTexts();

    // Sets the object without binding (tests, tools): "this" becomes the serial.
    void SetObject(CBaseObject* object, u32 serial);
    // Attaches the instance to the object: it joins the object's attachment set, its time
    // and moon handlers are registered, the object's range listeners are renewed and "this"
    // holds the object's serial. False when the object cannot carry scripts.
    bool Bind(CBaseObject* object);
    // Marks the instance dead: its threads are killed, its registrations taken back, it
    // leaves its object's attachment set; the object link is cleared. Members stay
    // allocated until the instance is freed.
    void TearDown();
    // The set the instance was linked into is gone (the object is being destroyed).
    void ForgetSet() { set_ = nullptr; }

    CScriptInstance* nextAttached = nullptr;  // the next instance in the object's set
    CScriptInstance* nextReleased = nullptr;  // deferred-free list

private:
    const CScriptClass* cls_;
    std::vector<ScriptSlot> members_;
    // What the instance counts against the bound besides its lists and its members' text.
    u64 fixedWeight_ = 0;
    // The string and ustring members and the text bytes each was counted at.
    std::vector<int> textMembers_;
    std::vector<s64> countedText_;
    CBaseObject* object_ = nullptr;
    CObjAttachments** set_ = nullptr;  // the object's attachment-set pointer while bound
    u32 serial_ = 0;
    bool tornDown_ = false;
};

// The string and ustring members of an instance that a builtin call may write into: those
// whose own objects are among its arguments, whichever variable named them (a member, or a
// function's parameter given the member). After the call their text is weighed again, and a
// growth the bound does not admit is taken back. Near the bound, where the call could pass
// it, their values are kept beforehand to be put back; elsewhere nothing is copied.
class MemberTextWrites {
public:
    // Most instances have no string members, and most calls none among their arguments:
    // those cost a test, not a call.
    MemberTextWrites(CScriptInstance* instance, const BuiltinValue* args, int count) {
        if (instance && instance->HasTextMembers()) Collect(instance, args, count);
    }
    ~MemberTextWrites() {
        if (!kept_.empty()) FreeKept();
    }
    MemberTextWrites(const MemberTextWrites&) = delete;
    MemberTextWrites& operator=(const MemberTextWrites&) = delete;
    // After the call: true when the members' text is counted within the bound; false when
    // it was not admitted: the members hold their values from before the call again and
    // `why` says why.
    bool Admit(std::string* why) { return !instance_ || AdmitMembers(why); }

private:
    void Collect(CScriptInstance* instance, const BuiltinValue* args, int count);
    void FreeKept();
    bool AdmitMembers(std::string* why);

    CScriptInstance* instance_ = nullptr;
    std::vector<int> members_;
    std::vector<void*> kept_;  // copies of their values, near the bound only
};
