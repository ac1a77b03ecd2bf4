#pragma once
// Script messages by broadcast: a named message with an argument list, sent as the message
// trigger to one object by serial, to the objects standing on one tile, or to those on the
// tiles of a square. The message is packed into one self-contained block (the argument list
// in its saved text form) and delivered from it, so senders in the rules and the builtins
// share one road:
//   to one object  u32 target, u32 n, name, u32 k, args
//   to a tile      s16 x, s16 y, u32 n, name, u32 k, args
//   to a square    s16 x, s16 y, u32 range, u32 n, name, u32 k, args
// (little-endian; n counts the name with its zero byte, k the list's elements, args is the
// list text with its zero byte). Receivers are collected first and each looked up again by
// serial before its trigger, so a handler deleting a later receiver just skips it.
//
// A broadcast's work is bounded whatever its square: only objects with scripts are collected,
// at most kMaxBroadcastReceivers of them get the message, and fewer when their copies of the
// message would pass kMaxBroadcastCopyBytes (a line in the log says where it stopped); run
// from a script it also stops where the handler's time budget runs out. A message name longer
// than kMaxScriptMessageNameBytes is refused with a log line (no handler could name it).
#include <cstddef>
#include <string>

#include "core/location.h"
#include "platform/types.h"

class CByteBuffer;
class CScriptList;

constexpr size_t kMaxScriptMessageNameBytes = 255;
constexpr size_t kMaxBroadcastReceivers = 1024;
constexpr size_t kMaxBroadcastCopyBytes = size_t{16} << 20;
// The refusal's reason for a name of that many bytes.
std::string MessageNameTooLong(size_t bytes);
// How many receivers with scripts one broadcast of the message reaches at most, and the log
// line of a broadcast stopped there (messageToRange keeps the same bound).
size_t BroadcastReceiverBound(const std::string& name, const CScriptList& args);
void LogBroadcastCut(const std::string& name, size_t sent);

void SendMultiMessage(u32 target, u32 sender, const char* name, const CScriptList& args);
void SendMultiMessageToLoc(const Location& at, u32 sender, const char* name,
                           const CScriptList& args);
void SendMultiMessageToRange(const Location& at, int range, u32 sender, const char* name,
                             const CScriptList& args);

// The blocks, built and delivered apart (tests and the fuzz target feed blocks directly).
enum class MessageForm : u8 { kObject, kTile, kSquare };
void BuildMessageBlock(CByteBuffer& out, MessageForm form, u32 target, const Location& at,
                       int range, const char* name, const CScriptList& args);
// Delivers a block; false, with a log line, when a field or the argument text runs past the
// block's length (nothing is delivered then).
bool DeliverMessageBlock(MessageForm form, u32 sender, const u8* block, size_t length);
