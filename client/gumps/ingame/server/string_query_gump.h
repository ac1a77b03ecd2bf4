#pragma once
// A server's text query: the prompt, a description, an optional text or number field and OK
// (with Cancel when the query allows it). It is the desktop's modal window, stays where it
// is, and answers with the field's text; Enter in the field is OK, Escape in the field is
// Cancel when there is one.
#include <string>

#include "client/gumps/framework/desktop/gump.h"
#include "client/net/object_window_hooks.h"

class CInputControlGump;

class CStringQueryGump : public CGump {
public:
    static constexpr GumpKind kKind = GumpKind::kStringQuery;
    GumpKind Kind() const override { return kKind; }

    static constexpr int kArt = 1140;
    static constexpr int kFieldArt = 1141;
    static constexpr int kX = 121, kY = 102;
    enum Style : u8 { kTextStyle = 1, kNumberStyle = 2 };
    // The longest answer a text field takes, whatever the query asks.
    static constexpr u32 kMaxLength = 80;

    explicit CStringQueryGump(const TextQuery& query);
    ~CStringQueryGump() override;

    void Accept();
    void Cancel();
    bool HasCancel() const { return (cancelFlag_ & 1) != 0; }
    CInputControlGump* Field() const { return field_; }

    bool ContainsPoint(int x, int y) override;
    void OnLeftDown(int x, int y) override;
    void OnLeftUp(int x, int y) override;
    void OnRightUp(int x, int y) override;
    void OnMouseOver(int x, int y) override;
    // The modal slot comes back once a notice shown over the window has gone.
    void Tick() override;
    void OnFieldEnter() override;
    void OnFieldEscape() override;
    bool ClosesOnEscape() override { return false; }

private:
    void Answer(u8 button);

    u32 serial_ = 0;
    u16 id_ = 0;
    u8 style_ = 0;
    u8 cancelFlag_ = 0;
    CInputControlGump* field_ = nullptr;
};
