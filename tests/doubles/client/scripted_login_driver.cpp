/*
 * Plays the player's part of a login over a real ClientLink: it fills in the link's state, builds
 * the packet in a local buffer and sends it. StartAccountLogin comes first; after that each Enter
 * on the character list uses up one scripted step, or plays the chosen slot when none is left.
 */
#include "tests/doubles/client/scripted_login_driver.h"

#include "client/net/link/client_link.h"
#include "core/packet_writer.h"

void ScriptedLoginDriver::StartAccountLogin(const std::string& account,
                                            const std::string& password) {
    link_.state.accountName = account;
    link_.state.accountPassword = password;
    link_.OpenLocalConnection();
    u8 buffer[62];
    PacketWriter w(buffer, sizeof buffer);
    BuildAccountLoginPacket(w, account, password, link_.state.nextLoginKey);
    link_.Send(w);
    Record("StartAccountLogin " + account);
}

void ScriptedLoginDriver::Play(int slot) {
    ClientStateRecord& s = link_.state;
    // The range is tested before the slot is indexed. A refused slot shows a notice, sends nothing
    // and leaves the chosen slot and player name as they were.
    if (slot < 0 || slot >= ClientStateRecord::kSlots || s.characters[slot].name.empty()) {
        LoginNotice notice;
        notice.text = "No character to login with.";
        notice.owner = NoticeOwner::kCharacterList;
        ShowNotice(notice);
        return;
    }
    s.chosenSlot = slot;
    s.playerName = s.characters[slot].name;
    u8 buffer[73];
    PacketWriter w(buffer, sizeof buffer);
    BuildPlayCharacterPacket(w, s.characters[slot].name, "", u32(slot));
    link_.Send(w);
}

void ScriptedLoginDriver::CharacterListFieldEnter() {
    RecordingLoginFrontEnd::CharacterListFieldEnter();
    if (script_.empty()) return Play(link_.state.chosenSlot);
    Step step = script_.front();
    // The step was copied out first, since popping ends the life of the front element. A play step
    // that is then refused is used up all the same.
    script_.pop_front();
    if (step.kind == Step::kPlay) return Play(step.slot);
    link_.state.chosenSlot = step.slot;
    link_.state.playerName = step.create.name;
    u8 buffer[100];
    PacketWriter w(buffer, sizeof buffer);
    BuildCreateCharacterPacket(w, step.create);
    link_.Send(w);
}
