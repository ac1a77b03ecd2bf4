#pragma once
// The chat's texts and command codes: the string table (labels 0-19, message templates 20-60,
// typed command prefixes 61-86), the formatting of a template with its two parameters, the
// turning of a typed line into the command text the chat service reads (a one-letter code and
// its argument), and the colours of the speaker types.
#include <string>

#include "platform/types.h"

// The text of a number 0-86; "Error" for any other.
std::u16string ChatStringTable(int number);

// Template `number` with "%1" replaced by parameter 1 and "%" with any other character by
// parameter 2. With span outputs, where parameter 1 landed: its first and last unit (the
// speaker's name); -1 and -1 when it was not inserted.
std::u16string FormatChatMessage(int number, const std::u16string& first,
                                 const std::u16string& second, int* spanFirst = nullptr,
                                 int* spanLast = nullptr);

// The command text a line typed into the input box sends: its code ('a' plain text) and the
// argument. Every prefix is tried without its last character (space or "$"), A-Z folded, and a
// later match wins; one space after the prefix is skipped.
std::u16string ChatCommandForLine(const std::u16string& line);

// The create-conference command: "c" + name, then "{" password "}" when there is one.
std::u16string ChatCreateConferenceCommand(const std::u16string& name,
                                           const std::u16string& password);

// Speaker types of the chat's lines: 4 the player, 1 and 3 an operator, 2 a member without
// voice, any other a plain member. Colours are 5-5-5 pixel values from the settings.
u32 ChatTextColour(int speakerType);
u32 ChatNameColour(int speakerType);
u32 ChatMenuOptionColour();
u32 ChatInputColour();
