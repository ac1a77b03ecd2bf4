#pragma once
// Expanding a chosen reply into the text the NPC says:
//   #a/b#    a when the NPC's sex byte is 0, else b;  $a/b$ the same by the subject's;
//   %0       the matched key without leading blanks and "*";  "%" before anything else stays;
//   \c       c itself;
//   _word_   name (the subject's), myname (the NPC's), toname (the speaker's), town, job;
//            any other word gives nothing;
//   [word]   the script "convo" answers: trigger convofunc (word, speaker, spoken text) and
//            the text its handler left with setConvoRet.
// The reply is at most kMaxConvoReply characters; "[word]" answers nest at most
// kMaxConvoNesting deep (a deeper one gives nothing).
#include <string>
#include <string_view>

class CMobile;

constexpr size_t kMaxConvoReply = 4095;
constexpr int kMaxConvoNesting = 4;

// The conversation result buffer that a convofunc handler fills (builtin setConvoRet): cut at
// kMaxConvoReply characters.
void SetConvoResult(std::string_view text);
const std::string& ConvoResult();

std::string ExpandConvoReply(std::string_view reply, CMobile* npc, CMobile* speaker,
                             CMobile* subject, const char* spoken, const char* key);
