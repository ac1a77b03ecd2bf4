/*
 * Turns key presses and typed characters into the line being edited, then into packets or local
 * commands. OnKeyDown handles walking, recall and window shortcuts, while OnChar edits the line
 * and dispatches it on Enter. Changes to the text go through UpdateBark, which hands prefix, text
 * and style to the installed host. The pending prompt is shared by the whole program and takes
 * precedence over commands and speech when Enter is pressed. A host must be installed before a
 * line handles input.
 */
#include "client/net/input/speech_line.h"

#include <cstdio>

#include "client/data/client_settings.h"
#include "client/data/client_version.h"
#include "client/data/text/fonts.h"
#include "client/data/text/unicode_fonts.h"
#include "client/data/text/ustr.h"
#include "client/net/link/client_link.h"
#include "client/net/link/client_packets.h"
#include "client/world/journal/system_message.h"
#include "client/world/map/client_map.h"
#include "client/world/objects/client_mobile.h"
#include "client/world/objects/client_world.h"
#include "client/world/walking/walk_queue.h"
#include "core/packet_writer.h"
#include "core/service_slot.h"
#include "platform/keys.h"

namespace {

// Virtual-key codes for function keys and for letters are consecutive, so F4 is F1 plus 3 and Q is
// A plus 16.
constexpr u32 kVkF4 = platform::kVkF1 + 3;
constexpr u32 kVkQ = platform::kVkA + ('Q' - 'A');
constexpr u32 kFullScreenCommand = 101;

// The cursor keys step the player; screen up is north-west, the walk queue's index 0.
constexpr struct {
    u32 key;
    int index;
} kWalkKeys[] = {{platform::kVkUp, 0},   {platform::kVkPrior, 1}, {platform::kVkRight, 2},
                 {platform::kVkNext, 3}, {platform::kVkDown, 4},  {platform::kVkEnd, 5},
                 {platform::kVkLeft, 6}, {platform::kVkHome, 7}};

// The prefix is for display: it goes to the host and never into the packet. Normal mode has none.
const char* ModePrefix(int mode) {
    switch (mode) {
        case CSpeechLine::kBroadcast: return "Broadcast: ";
        case CSpeechLine::kEmote: return "Emote: ";
        case CSpeechLine::kCommand: return "Command: ";
        case CSpeechLine::kWhisper: return "Whisper: ";
        case CSpeechLine::kYell: return "Yell: ";
        default: return "";
    }
}

// The system lines of the dot commands.
void SayLine(const std::string& text) {
    ShowSystemMessage(0, CSpeechLine::kFont, text);
}

ServiceSlot<SpeechLineHost> g_host;
// Held without ownership: whoever sets it must clear it before the line is destroyed.
CSpeechLine* g_speechLine = nullptr;

}  // namespace

// Created at the first call and shared from then on, so a change through the returned reference is
// seen by every caller.
PendingPrompt& ThePendingPrompt() {
    static PendingPrompt prompt;
    return prompt;
}

SpeechLineHost& TheSpeechLineHost() {
    return g_host.Get();
}

SpeechLineHost* SetSpeechLineHost(SpeechLineHost* host) {
    return g_host.Set(host);
}

CSpeechLine* TheSpeechLine() {
    return g_speechLine;
}

void SetTheSpeechLine(CSpeechLine* line) {
    g_speechLine = line;
}

// --- Sending ------------------------------------------------------------------------------------

namespace {

// A null link is resolved at each send, so a line made without one follows the running client's
// current link. With neither, SendPacket drops the packet.
ClientLink* LinkOr(ClientLink* link) {
    return link ? link : TheClientLink();
}

void SendPacket(ClientLink* link, const PacketWriter& w) {
    if (ClientLink* l = LinkOr(link)) l->Send(w);
}

}  // namespace

void SendSpeech(const std::string& text, int mode, ClientLink* link) {
    std::string line;
    if (text.size() >= 2) {
        // A space is skipped when the last character kept is also a space, so "a   b" becomes "a
        // b". A leading run keeps one space.
        for (char c : text)
            if (c != ' ' || line.empty() || line.back() != ' ') line.push_back(c);
    } else {
        line = text;
    }
    const SpeechStyle& style = TheClientWorld().speech;
    const bool emote = mode == CSpeechLine::kEmote;
    // The stars are added after the spaces are reduced and come on top of the typing limit: 128
    // characters become at most 130.
    if (emote) line = "*" + line + "*";
    u8 buffer[300];
    PacketWriter w(buffer, sizeof buffer);
    BuildSpeechPacket(w, u8(mode), emote ? style.emoteHue : style.speechHue,
                      emote ? style.emoteFont : style.speechFont, line);
    SendPacket(link, w);
}

void SendUnicodeSpeech(const std::u16string& text, int mode, ClientLink* link) {
    std::u16string line = text;
    // Trailing spaces go before the stars are added, so the closing star touches the text. Inner
    // runs of spaces are kept, unlike in SendSpeech.
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    const SpeechStyle& style = TheClientWorld().speech;
    const bool emote = mode == CSpeechLine::kEmote;
    if (emote) line = u"*" + line + u"*";
    // A full line with stars is 130 characters or 260 bytes, which leaves 60 bytes for the
    // packet's other fields.
    u8 buffer[320];
    PacketWriter w(buffer, sizeof buffer);
    BuildUnicodeSpeechPacket(w, u8(mode), emote ? style.emoteHue : style.speechHue,
                             emote ? style.emoteFont : style.speechFont, 0, line);
    SendPacket(link, w);
}

void SendHelpRequest(ClientLink* link) {
    u8 buffer[300];
    PacketWriter w(buffer, sizeof buffer);
    BuildHelpRequestPacket(w, "");
    SendPacket(link, w);
}

// The result is a view into `source`, which must outlive it. For "  Where  am I" the word is
// "where" and the rest " am I", because a single space is skipped. Only the letters A to Z are
// lower-cased.
std::string_view SplitFirstWord(std::string_view source, std::string& word) {
    size_t i = 0;
    while (i < source.size() && source[i] == ' ')
        ++i;
    word.clear();
    for (; i < source.size() && source[i] != ' '; ++i) {
        const char c = source[i];
        word.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    if (i < source.size()) ++i;  // the space after the word
    return source.substr(i);
}

// --- The line -----------------------------------------------------------------------------------

CSpeechLine::CSpeechLine(ClientLink* link)
    : link_(link), unicode_(TheClientSettings().options.unicodeSpeech) {}

std::string CSpeechLine::Text() const {
    if (unicode_) return UStrToAscii(line_.c_str());
    // Narrowing loses nothing here, since OnChar refuses characters above 0xFF for a byte line.
    return std::string(line_.begin(), line_.end());
}

ClientLink* CSpeechLine::Link() const {
    return LinkOr(link_);
}

void CSpeechLine::SetMode(int mode) {
    mode_ = mode;
}

// Measures the typed text alone; the mode prefix and the caret do not count towards kMaxWidth.
int CSpeechLine::LineWidth() const {
    if (unicode_) return UnicodeTextWidth(int(line_.size()), line_.c_str());
    return GetFontTable().TextWidth(kFont, int(line_.size()), Text());
}

// Resets the mode as well, so a chosen mode lasts for one line. The recall copy in lastLine_
// stays.
void CSpeechLine::Empty() {
    line_.clear();
    mode_ = kNormal;
    UpdateBark();
}

// Checks no limits; OnChar tests length and width before calling it.
void CSpeechLine::Append(char16_t c) {
    line_.push_back(c);
    UpdateBark();
}

// Must follow each change of text or mode, or the host keeps showing the old state. Whisper and
// yell share the normal speech style, while broadcast and command change only the hue.
void CSpeechLine::UpdateBark() {
    SpeechLineHost& host = TheSpeechLineHost();
    const SpeechStyle& style = TheClientWorld().speech;
    u16 hue = style.speechHue, font = style.speechFont;
    if (mode_ == kEmote) {
        hue = style.emoteHue;
        font = style.emoteFont;
    } else if (mode_ == kBroadcast || mode_ == kCommand) {
        hue = kPlainPrefixHue;
    }
    const bool caret = !host.KeyboardFocusTaken();
    if (unicode_)
        host.UpdateUnicodeBark(ModePrefix(mode_), line_, caret, hue, font);
    else
        host.UpdateBark(ModePrefix(mode_), Text(), caret, hue, font);
}

bool CSpeechLine::OnKeyDown(u32 vk, u32 keyData) {
    SpeechLineHost& host = TheSpeechLineHost();
    if (keyData & platform::kKeyDataAltDown) {
        if (vk == platform::kVkReturn) {
            host.MenuCommand(kFullScreenCommand);
            return true;
        }
        // Alt+F4 and Alt+Tab are reported as unused, leaving them to the caller.
        if (vk == kVkF4 || vk == platform::kVkTab) return false;
    }
    // Once text has been typed, every key that gets here counts as used, so cursor keys no longer
    // walk and Ctrl+Q cannot overwrite the line.
    if (!host.CharacterPlaying() || host.ModalGumpOpen() || !line_.empty()) return true;
    for (const auto& k : kWalkKeys) {
        if (k.key != vk) continue;
        // The was-down bit tells the walk queue whether this is a repeat from a held key.
        TheWalkQueue().Walk(k.index, keyData & platform::kKeyDataWasDown, host.CtrlHeld());
        return true;
    }
    if (vk == kVkQ && host.CtrlHeld()) {
        // Brings back the last entered line with its mode, ready to edit or send again.
        line_ = lastLine_;
        mode_ = lastMode_;
        UpdateBark();
        // The Q arrives as a character too.
        ignoreNextChar_ = true;
        return true;
    }
    return false;
}

void CSpeechLine::OnChar(u32 character) {
    if (!TheSpeechLineHost().CharacterPlaying()) return;
    // Swallows the one character that follows a recall; otherwise it would be added to the
    // recalled line.
    if (ignoreNextChar_) {
        ignoreNextChar_ = false;
        return;
    }
    // Beyond the line's character width there is no such character.
    if (character > (unicode_ ? 0xFFFFu : 0xFFu)) return;
    const char16_t c = char16_t(character);
    switch (character) {
        case 8:  // Backspace
            if (!line_.empty()) {
                line_.pop_back();
                // Deleting the last character drops the mode. If the line was already empty, the
                // mode stays, and typing ' and a space returns it to normal.
                if (line_.empty()) mode_ = kNormal;
            }
            UpdateBark();
            return;
        case 13:
        case 10:
            // Enter on an empty line sends nothing and leaves a prompt pending; it only resets the
            // mode.
            if (!line_.empty()) {
                // Saved before dispatch because Empty clears both. Prompt answers and commands can
                // therefore be recalled too.
                lastLine_ = line_;
                lastMode_ = mode_;
                if (ThePendingPrompt().pending)
                    AnswerPrompt(1, Text());
                else if (mode_ == kCommand)
                    RunDotCommand();
                else if (unicode_)
                    SendUnicodeSpeech(line_, mode_, link_);
                else
                    SendSpeech(Text(), mode_, link_);
            }
            Empty();
            return;
        case ' ':
            // A prefix counts only as the sole character before the space. Typing ":", a space and
            // "waves" selects emote with the line "waves", sent as "*waves*". Another single
            // character, such as "I", is kept and the space appended.
            if (line_.size() == 1) {
                const int mode = line_[0] == u'!'    ? kYell
                                 : line_[0] == u'\'' ? kNormal
                                 : line_[0] == u':'  ? kEmote
                                 : line_[0] == u';'  ? kWhisper
                                                     : -1;
                if (mode >= 0) {
                    line_.clear();
                    mode_ = mode;
                    UpdateBark();
                } else {
                    Append(c);
                }
                return;
            }
            // The limits are tested before appending, so the length stops at exactly 128, while
            // the last character may carry the width past 600. Space and full stop skip the glyph
            // test used for other characters.
            if (line_.size() >= kMaxLength || LineWidth() >= kMaxWidth) return;
            Append(c);
            return;
        case '+':
        case '-':
            // With a count of 2 the next two plus or minus signs vanish, and a third is handled
            // like an ordinary character.
            if (swallowCount > 0) {
                --swallowCount;
                return;
            }
            break;
        case '.':
            if (line_.size() >= kMaxLength || LineWidth() >= kMaxWidth) return;
            Append(c);
            return;
        default:
            break;
    }
    if (line_.size() >= kMaxLength) return;
    const bool glyph =
        unicode_ ? UnicodeHasGlyph(c) : GetFontTable().HasGlyph(kFont, static_cast<unsigned char>(c));
    // Characters the font cannot draw are dropped without a message.
    if (!glyph) return;
    if (LineWidth() >= kMaxWidth) return;
    Append(c);
}

void CSpeechLine::AnswerPrompt(u32 type, const std::string& text) {
    PendingPrompt& prompt = ThePendingPrompt();
    if (prompt.pending) {
        u8 buffer[300];
        PacketWriter w(buffer, sizeof buffer);
        BuildPromptAnswerPacket(w, prompt.serial, prompt.id, type, text);
        SendPacket(link_, w);
    }
    // `prompt` refers to the shared object, so this clears it for the whole program and a second
    // answer sends nothing. The line is emptied even when no prompt was pending.
    prompt = PendingPrompt{};
    Empty();
}

bool CSpeechLine::CancelPrompt() {
    if (!ThePendingPrompt().pending) return false;
    // Goes through AnswerPrompt, so text typed so far is discarded as well.
    AnswerPrompt(0, "");
    return true;
}

// The line holds the command without its dot: "Action bow" gives the word "action" and the
// argument "bow". Words of type kNone are recognised and return true, but do nothing beyond the
// optional echo.
bool CSpeechLine::RunDotCommand() {
    enum Type { kNone, kWhere, kAction, kHelpMe, kVersion };
    static const struct {
        const char* word;
        Type type;
    } kCommands[] = {{"who", kNone},        {"where", kWhere},   {"query", kNone},
                     {"fullscreen", kNone}, {"action", kAction}, {"helpme", kHelpMe},
                     {"version", kVersion}, {"a", kNone}};
    std::string word;
    const std::string line = Text();
    const std::string argument(SplitFirstWord(line, word));
    const auto* command = std::begin(kCommands);
    while (command != std::end(kCommands) && word != command->word)
        ++command;
    if (command == std::end(kCommands)) return false;
    if (commandEcho) SayLine("." + word + " " + argument);
    switch (command->type) {
        case kWhere: {
            const CClientPlayer* player = ThePlayer();
            char line[160];
            // Without a player the position reads 0 0 0. snprintf cuts the text at 159 characters,
            // so a long area name cannot overrun the buffer.
            std::snprintf(line, sizeof line, "You are at: %d %d %d in %s.",
                          player ? player->loc.x : 0, player ? player->loc.y : 0,
                          player ? player->loc.z : 0, TheClientMap().areaName.c_str());
            SayLine(line);
            break;
        }
        case kAction: {
            u8 buffer[300];
            PacketWriter w(buffer, sizeof buffer);
            BuildTextCommandPacket(w, 0xC7, argument);
            SendPacket(link_, w);
            break;
        }
        case kHelpMe: {
            ClientLink* link = Link();
            // The request is built only for an open connection; otherwise the command still counts
            // as run.
            if (!link || !link->Connection().IsOpen()) break;
            u8 buffer[300];
            PacketWriter w(buffer, sizeof buffer);
            BuildHelpRequestPacket(w, argument);
            link->Send(w);
            break;
        }
        case kVersion:
            SayLine(ClientVersionLine());
            break;
        case kNone:
            break;
    }
    return true;
}
