#pragma once
// What the login packet handlers ask of the login screens: the character list, the message
// notices, the account-login and character-creation screens and the server chooser. The
// client's are the login screens (GumpLoginFrontEnd); tests give a recording double, or drive
// the login with a scripted one.
#include <string>
#include <vector>

#include "platform/types.h"

// The screen a notice goes back to when acknowledged.
enum class NoticeOwner { kNone, kAccountLogin, kMainMenu, kCharacterList };

struct LoginNotice {
    std::string text;
    NoticeOwner owner = NoticeOwner::kNone;
    int style = 1;
    // 1: acknowledging the notice ends the client.
    int value = 0;
    bool centred = false;
    bool button = true;
};

struct ServerChoiceItem {
    int id = 0;
    std::string name;
    int hue = 0;
};

class LoginFrontEnd {
public:
    virtual ~LoginFrontEnd() = default;

    // A new character list, not shown yet; AddCharacter fills it.
    virtual void CreateCharacterList() = 0;
    virtual void AddCharacter(const std::string& name, const std::string& password, int slot) = 0;
    virtual void RemoveCharacter(int slot) = 0;
    // The new list becomes the shown one, at the front.
    virtual void ShowCharacterList() = 0;
    virtual bool HasCharacterList() const = 0;
    virtual void DeleteCharacterList() = 0;
    virtual void SetCharacterListVisible() = 0;
    // As if the player pressed Enter on the character list: plays the chosen character.
    virtual void CharacterListFieldEnter() = 0;

    virtual void DeleteCurrentNotice() = 0;
    virtual void ShowNotice(const LoginNotice& notice) = 0;

    virtual bool HasAccountLogin() const = 0;
    virtual void HideAccountLogin() = 0;
    virtual void DeleteCharacterCreation() = 0;

    virtual void ShowServerChoice(const std::string& title, int art, int value,
                                  const std::vector<ServerChoiceItem>& items) = 0;
};
