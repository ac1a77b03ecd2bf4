/*
 * Lets login code run without screens, turning requests into text lines that keep their order. The
 * character list is modelled by two flags: creating it sets the pending one, showing it turns
 * pending into shown, and deleting it clears the shown one. The const queries answer from the
 * flags and record nothing, so polling them does not disturb the order in `calls`.
 */
#pragma once
// A recording stand-in for the login screens: every call is one line in `calls`, the notices
// and the server choice are kept, and the character list and the account-login screen exist
// only as flags.
#include <string>
#include <vector>

#include "client/net/login/login_front_end.h"

class RecordingLoginFrontEnd : public LoginFrontEnd {
public:
    void CreateCharacterList() override {
        hasPendingList_ = true;
        Record("CreateCharacterList");
    }
    void AddCharacter(const std::string& name, const std::string& password, int slot) override {
        // Name, password and slot are joined by spaces; an empty password leaves two spaces in a
        // row.
        Record("AddCharacter " + name + " " + password + " " + std::to_string(slot));
    }
    void RemoveCharacter(int slot) override { Record("RemoveCharacter " + std::to_string(slot)); }
    void ShowCharacterList() override {
        // Copied from the pending flag, not set to true: a second Show without a new Create makes
        // HasCharacterList answer false.
        hasList_ = hasPendingList_;
        hasPendingList_ = false;
        Record("ShowCharacterList");
    }
    bool HasCharacterList() const override { return hasList_; }
    void DeleteCharacterList() override {
        // The pending flag is left alone, so a list created but not yet shown can still be shown
        // after this.
        hasList_ = false;
        Record("DeleteCharacterList");
    }
    void SetCharacterListVisible() override { Record("SetCharacterListVisible"); }
    void CharacterListFieldEnter() override { Record("CharacterListFieldEnter"); }
    void DeleteCurrentNotice() override { Record("DeleteCurrentNotice"); }
    void ShowNotice(const LoginNotice& notice) override {
        notices.push_back(notice);
        Record("ShowNotice " + notice.text);
    }
    bool HasAccountLogin() const override { return hasAccountLogin_; }
    void HideAccountLogin() override { Record("HideAccountLogin"); }
    void DeleteCharacterCreation() override { Record("DeleteCharacterCreation"); }
    void ShowServerChoice(const std::string& title, int art, int value,
                          const std::vector<ServerChoiceItem>& items) override {
        // Replaces the items of an earlier choice; the recorded line holds only title, art and
        // value.
        serverChoice = items;
        Record("ShowServerChoice " + title + " " + std::to_string(art) + " " +
               std::to_string(value));
    }

    // Every call, one line each ("AddCharacter Tester 0", "ShowNotice <text>", ...).
    std::vector<std::string> calls;
    std::vector<LoginNotice> notices;
    std::vector<ServerChoiceItem> serverChoice;
    // The test sets this flag itself, since HideAccountLogin only records and does not clear it.
    void SetHasAccountLogin(bool on) { hasAccountLogin_ = on; }
    bool HasPendingCharacterList() const { return hasPendingList_; }

protected:
    void Record(const std::string& call) { calls.push_back(call); }

private:
    bool hasList_ = false;
    bool hasPendingList_ = false;
    bool hasAccountLogin_ = false;
};
