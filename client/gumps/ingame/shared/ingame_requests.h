#pragma once
// The requests the player's own windows send to the server: naming, taking up and using an
// object, dropping and wearing what is in the hand, the status and skill lists, renaming a pet
// and switching war mode. Each goes through the client's link and is dropped without one (no
// connection: nothing to ask).
#include <string>
#include <vector>

#include "client/net/link/client_packets.h"
#include "platform/types.h"

struct BoughtEntry;
struct SoldEntry;

// 0x09: the server names the object (its answer is a label over it).
void SendLookAtRequest(u32 serial);
// 0x06: the server uses the object (on a mobile: answers with its paperdoll).
void SendUseRequest(u32 serial);
// 0x07: an object taken into the hand, with the amount taken.
void SendPickUpRequest(u32 serial, u16 amount);
// 0x08: the object in the hand goes to (x, y, z) of the ground (target 0xFFFFFFFF), into a
// container, onto a mobile or a pile (target its serial).
void SendDropRequest(u32 serial, u16 x, u16 y, u8 z, u32 target);
// 0x13: the object in the hand is worn in the layer by the mobile.
void SendWearRequest(u32 serial, u8 layer, u32 mobile);
// 0x34: type 4 asks for the mobile's status, type 5 for its skills.
void SendStatusRequest(u8 type, u32 serial);
// 0x75: a new name for a pet (at most 30 characters go).
void SendRenameRequest(u32 serial, const std::string& name);
// The player's name as the bill signs it, the trade window shows it and a board message
// knows its own author by: the name the player entered the world with, cut to 29 characters
// ("" when none).
std::string ClientPlayerName();

// 0x3B: the bill of a vendor's shop, in the bill's order (flag 2: buy).
void SendBuyOrder(u32 vendor, const std::vector<BoughtEntry>& bill);
// 0x9F: the player's items sold to a vendor, in the list's order.
void SendSellOrder(u32 vendor, const std::vector<SoldEntry>& list);
// 0x7D: the answer to a server menu: the chosen entry (from 1; 0 none) with its graphic (or
// value) and hue.
void SendMenuChoice(u32 serial, u16 menu, u16 entry, u16 graphic, u16 hue);
// 0xAC: the answer to a text query: button 1 OK, 0 Cancel, and the field's text.
void SendQueryReply(u32 serial, u16 query, u8 button, const std::string& text);
// 0x6F: a trade action on the player's own trade container (1 cancel, 2 the accept state).
void SendTradeAction(u8 action, u32 ownContainer, u32 value);
// --- Chat and profiles ---------------------------------------------------------------------------
// 0xB5: asks the chat service to open the chat with this name (empty: the service asks).
void SendChatOpen(const std::u16string& name);
// 0xB3: a chat command text.
void SendChatCommand(const std::u16string& text);
// 0xB8 form 1: the player's edited profile text.
void SendProfileUpdate(u32 serial, u16 ownFlag, const std::u16string& text);

// Whether requests can go out (a link with an open connection).
bool RequestsCanGo();

// --- Books and spells ---------------------------------------------------------------------------
// 0x66: asks for one page of a book (pages count from 1).
void SendBookPageRequest(u32 book, u16 page);
// 0x66: one page's lines of a writable book.
void SendBookPage(u32 book, u16 page, const std::vector<std::string>& lines);
// 0x93: a writable book's new title and author.
void SendBookHeader(u32 book, const std::string& title, const std::string& author);
// 0x71: a bulletin-board request on a message of a board (3 the message whole, 4 its summary).
void SendBoardRequest(u8 action, u32 board, u32 message);
// 0x12: a text command of a type (0x27 a spell cast from a book, 0x56 a spell cast by number).
void SendTextCommand(u8 type, const std::string& text);

// --- Course maps
// ---------------------------------------------------------------------------------- 0x56: a pin
// request of a map's course window (x and y in window coordinates).
void SendCoursePinRequest(u32 map, u8 action, u8 pin, int x, int y);
// 0x95: the hue the player chose for the server's hue request about `serial`.
void SendHueChoice(u32 serial, u16 value, u16 hue);
// 0x69: one of the two character lists (type 1 or 2), or type 0 without a list.
void SendCharacterList(u8 type, const std::vector<OptionListEntry>& entries);
