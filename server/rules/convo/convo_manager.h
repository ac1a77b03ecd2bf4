#pragma once
// The NPCs' conversation data: the defines and reply tables compiled at world load from the
// conversation directory, and the choice of an NPC's reply to what a player said.
//
// A reply is looked up in the tables of the NPC's fragment names under its context: the
// NPC's sophistication (base intelligence), its attitude band and the speaker's notoriety
// band. One candidate of at most kMaxCandidates is drawn and expanded (convo_expansion.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/rules/convo/convo_table.h"
#include "server/rules/convo/convo_tokens.h"

class CMobile;

struct ConvoCandidate {
    const char* key;
    const char* reply;
};

// Reads a conversation file by name ("define.lst", "x.frg"): false with a message naming the
// file when it is missing or cannot be read.
using ConvoFileReader =
    std::function<bool(const std::string& name, std::string& text, std::string* error)>;

class CConvoManager {
public:
    static constexpr int kMaxCandidates = 2048;
    // The table that answers when none of the NPC's own tables has a reply.
    static constexpr const char* kDefaultTableName = "Sorvenmar_Default";

    // Compiles define.lst, fragment.lst and every fragment file it lists, dropping what was
    // loaded before. False at the first missing or faulty file with "file:line: message"
    // (the tables compiled before it stay). Flawed texts that still compiled leave warnings.
    bool Load(const ConvoFileReader& read, std::string* error);
    // Load from the conversation directory of the data archive.
    bool LoadFromArchive(std::string* error);
    void Clear();

    // Case-insensitive; null when there is none.
    ConvoTable* FindTable(std::string_view name) const;
    ConvoTable& GetOrCreateTable(std::string_view name);
    const std::vector<std::unique_ptr<ConvoTable>>& Tables() const { return tables_; }
    const ConvoTable* DefaultTable() const { return default_; }

    std::vector<ConvoDefine>& Defines() { return defines_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // The NPC's reply to `text` said by `speaker` about `subject` (the speaker when null);
    // empty when the NPC is no NPC, the text has 2 characters or fewer, or nothing answers.
    // Each call keeps its own state: a "[word]" handler may ask for another reply.
    std::string GetReply(CMobile* npc, CMobile* speaker, CMobile* subject, const char* text);
    // The replies that answer, in the order of the choice: each fragment table's eight context
    // lists (most specific first), its mild fallbacks when it had none, then the default
    // table when nothing answered; at most kMaxCandidates.
    std::vector<ConvoCandidate> Candidates(CMobile* npc, CMobile* speaker, const char* text);

private:
    std::vector<ConvoDefine> defines_;
    std::vector<std::unique_ptr<ConvoTable>> tables_;
    const ConvoTable* default_ = nullptr;
    std::vector<std::string> warnings_;
};

// The one manager of the server.
CConvoManager& TheConvoManager();
// The world load's step: the manager loads from the archive; each warning and a failure are
// logged with their file and line (the world goes on: NPCs then answer nothing).
void LoadConversationDataLogged();

// The conversation context bands: sophistication by base intelligence (1 below 34, 3 above
// 66, else 2) and the attitude and notoriety bands of a score -127..127 (1 below -90,
// 2 to -31, 3 to 30, 4 to 90, 5 above).
int ConvoSophistication(int intelligence);
int ConvoBand(int score);
