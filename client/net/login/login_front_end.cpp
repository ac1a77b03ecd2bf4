/*
 * Records what the packet handlers ask of the login screens and keeps the state that tells whether
 * a character list is up. A list passes through two flags: CreateCharacterList marks one as
 * pending, and ShowCharacterList turns it into the shown one.
 */
#include "client/net/login/login_front_end.h"

#include "client/net/link_report.h"

void LoginFrontEnd::Record(const std::string& call) {
    ReportLinkOnce("The login screens are not built yet.");
    calls.push_back(call);
}

void LoginFrontEnd::CreateCharacterList() {
    hasPendingList_ = true;
    Record("CreateCharacterList");
}

void LoginFrontEnd::AddCharacter(const std::string& name, const std::string& password, int slot) {
    Record("AddCharacter " + name + " " + password + " " + std::to_string(slot));
}

void LoginFrontEnd::RemoveCharacter(int slot) {
    Record("RemoveCharacter " + std::to_string(slot));
}

void LoginFrontEnd::ShowCharacterList() {
    // The pending mark is used up here, so a second call without a new CreateCharacterList leaves
    // no list shown.
    hasList_ = hasPendingList_;
    hasPendingList_ = false;
    Record("ShowCharacterList");
}

void LoginFrontEnd::DeleteCharacterList() {
    // Only the shown list goes. A pending one survives, so OnCharacterList can create the new
    // list, clear the old screens and then show it.
    hasList_ = false;
    Record("DeleteCharacterList");
}

void LoginFrontEnd::SetCharacterListVisible() {
    Record("SetCharacterListVisible");
}

void LoginFrontEnd::CharacterListFieldEnter() {
    Record("CharacterListFieldEnter");
}

void LoginFrontEnd::DeleteCurrentNotice() {
    Record("DeleteCurrentNotice");
}

void LoginFrontEnd::ShowNotice(const LoginNotice& notice) {
    notices.push_back(notice);
    Record("ShowNotice " + notice.text);
}

void LoginFrontEnd::HideAccountLogin() {
    Record("HideAccountLogin");
}

void LoginFrontEnd::DeleteCharacterCreation() {
    Record("DeleteCharacterCreation");
}

void LoginFrontEnd::ShowServerChoice(const std::string& title, int art, int value,
                                     const std::vector<ServerChoiceItem>& items) {
    // Replaces the earlier choices, whereas notices pile up.
    serverChoice = items;
    Record("ShowServerChoice " + title + " " + std::to_string(art) + " " + std::to_string(value));
}
