/*
 * Loads the conversation tables and picks what an NPC answers. Load clears the old data, then
 * compiles the defines, the fragment list and a .frg file per listed name, in that order, up to
 * the first failure. GetReply collects the pairs whose key fits the spoken text, draws one at
 * random and expands it. The NPC's sophistication, attitude and the speaker's notoriety choose
 * which lists of a table are searched.
 */
#include "server/rules/convo/convo_manager.h"

#include <cstdio>
#include <cstring>

#include "core/archive.h"
#include "core/file_layer.h"
#include "core/log_sink.h"
#include "core/random_numbers.h"
#include "core/wildcard_captures.h"
#include "server/rules/convo/convo_compiler.h"
#include "server/rules/convo/convo_expansion.h"
#include "server/world/mobiles/mobile.h"
#include "server/world/mobiles/npc.h"

namespace {

constexpr int kConvoDataFileId = 48;
// A conversation file larger than this is no conversation file.
constexpr long kMaxConvoFileSize = 4 * 1024 * 1024;

// Whether the spoken text answers to the key: an "@" key only to the same text (any case),
// any other as a wildcard pattern.
bool KeyMatches(const char* key, const char* text) {
    // The "@" takes part in the comparison: the key "@hail" needs the text "@hail", not "hail".
    if (key[0] == '@') return ConvoTextEquals(key, text);
    // One matcher, built at the first call, serves all later ones. The spoken text goes first and
    // the pattern second.
    static WildcardCaptures captures(10, 512);
    return captures.Match(text, key);
}

// Adds the matching pairs of the context's eight lists, most specific first.
void Collect(const ConvoTable& table, int s, int a, int n, const char* text,
             std::vector<ConvoCandidate>& out) {
    // A 0 stands for "any". For s 2, a 4, n 3 the search starts at {2,4,3} and ends at {0,0,0}.
    // GetReply draws evenly over the result, so the order matters just when the cap cuts off the
    // rest.
    const int lists[8][3] = {{s, a, n}, {s, a, 0}, {s, 0, n}, {s, 0, 0},
                             {0, a, n}, {0, a, 0}, {0, 0, n}, {0, 0, 0}};
    for (const auto& l : lists) {
        for (const ConvoPair& pair : table.List(l[0], l[1], l[2])) {
            // The cap counts what earlier fragments already put in out.
            if (out.size() >= static_cast<size_t>(CConvoManager::kMaxCandidates)) return;
            if (KeyMatches(pair.key, text)) out.push_back({pair.key, pair.reply});
        }
    }
}

bool IsMild(int band) {
    return band == 2 || band == 4;
}

}  // namespace

// 33 gives 1, 34 to 66 give 2, 67 gives 3.
int ConvoSophistication(int intelligence) {
    if (intelligence < 34) return 1;
    if (intelligence > 66) return 3;
    return 2;
}

// Both ends of the middle bands belong to them: -90 to -31 is 2, -30 to 30 is 3, 31 to 90 is 4.
// The result is 1 to 5, leaving 0 free for the "any" lists.
int ConvoBand(int score) {
    if (score < -90) return 1;
    if (score <= -31) return 2;
    if (score <= 30) return 3;
    if (score <= 90) return 4;
    return 5;
}

CConvoManager& TheConvoManager() {
    static CConvoManager manager;
    return manager;
}

void LoadConversationDataLogged() {
    CConvoManager& manager = TheConvoManager();
    std::string error;
    const bool ok = manager.LoadFromArchive(&error);
    // Logged before the outcome is looked at, because Load keeps the warnings of a failed load
    // too.
    for (const std::string& warning : manager.Warnings()) {
        GetLogSink().Log(0, 0, 0, "", "load", "warning", ("conversation data: " + warning).c_str());
    }
    if (!ok) {
        const std::string line = "conversation data: " + error + " NPCs will not talk.";
        GetLogSink().Log(0, 0, 0, "", "load", "error", line.c_str());
    }
}

void CConvoManager::Clear() {
    defines_.clear();
    tables_.clear();
    // Points into tables_, so it must be reset together with them.
    default_ = nullptr;
    warnings_.clear();
}

ConvoTable* CConvoManager::FindTable(std::string_view name) const {
    for (const auto& table : tables_) {
        if (ConvoTextEquals(table->Name(), name)) return table.get();
    }
    return nullptr;
}

ConvoTable& CConvoManager::GetOrCreateTable(std::string_view name) {
    if (ConvoTable* found = FindTable(name)) return *found;
    // Tables are allocated one by one, so a reference handed out earlier stays good when the list
    // grows; CompileFragment holds one while it reads.
    tables_.push_back(std::make_unique<ConvoTable>(std::string(name)));
    return *tables_.back();
}

bool CConvoManager::Load(const ConvoFileReader& read, std::string* error) {
    Clear();
    ConvoCompiler compiler(*this);
    std::string text;
    // The && chain stops at the first failure, which keeps that failure's message in error.
    bool ok = read("define.lst", text, error) && compiler.CompileDefines(text, "define.lst", error);
    std::vector<std::string> names;
    ok = ok && read("fragment.lst", text, error) &&
         compiler.CompileFragmentList(text, "fragment.lst", names, error);
    for (size_t i = 0; ok && i < names.size(); ++i) {
        const std::string file = names[i] + ".frg";
        ok = read(file, text, error) && compiler.CompileFragment(text, file, error);
    }
    warnings_ = compiler.Warnings();
    // Looked up once the fragments are compiled, as one of them has to create the table. After a
    // failed load it stays null, though tables compiled so far remain.
    if (ok) default_ = FindTable(kDefaultTableName);
    return ok;
}

bool CConvoManager::LoadFromArchive(std::string* error) {
    const ConvoFileReader read = [](const std::string& name, std::string& text,
                                    std::string* why) {
        // The record serves just the path in the messages; the file is opened by id and name.
        const DataFileRecord* record = DataFilePath(kConvoDataFileId);
        const std::string path = std::string(record && record->path ? record->path : "") + name;
        ArchiveHandle file = net_openfile(kConvoDataFileId, name.c_str(), "rb");
        if (!file) {
            if (why) *why = "The conversation file " + path + " is missing.";
            return false;
        }
        bool ok = ArchiveSeek(file, 0, SEEK_END) == 0;
        const long size = ok ? ArchiveTell(file) : -1;
        ok = size >= 0 && size <= kMaxConvoFileSize && ArchiveSeek(file, 0, SEEK_SET) == 0;
        if (ok) {
            text.assign(static_cast<size_t>(size), '\0');
            // An empty file is valid and skips the read; a short read counts as a failure.
            ok = size == 0 || ArchiveRead(text.data(), 1, text.size(), file) == text.size();
        }
        ArchiveClose(file);
        if (!ok && why) *why = "The conversation file " + path + " cannot be read.";
        return ok;
    };
    return Load(read, error);
}

std::vector<ConvoCandidate> CConvoManager::Candidates(CMobile* npc, CMobile* speaker,
                                                      const char* text) {
    std::vector<ConvoCandidate> candidates;
    // The text needs at least three characters, so "hi" finds nothing.
    if (!npc || !npc->IsNPC() || !text || std::strlen(text) <= 2) return candidates;
    CNPC* self = npc->AsNPC();
    const int s = ConvoSophistication(npc->GetBaseStat(kStatIntelligence));
    const int a = ConvoBand(self->GetAttitudeScore());
    // Without a speaker the notoriety counts as 0, which is band 3.
    const int n = ConvoBand(speaker ? speaker->GetNotoriety() : 0);
    const std::vector<std::string>& fragments = self->GetFragments();
    // An NPC without fragments gets no reply at all, not even from the default table.
    if (fragments.empty()) return candidates;
    for (const std::string& name : fragments) {
        const ConvoTable* table = FindTable(name);
        if (!table) continue;
        const size_t before = candidates.size();
        Collect(*table, s, a, n, text, candidates);
        // The fallback is decided per table: a hit in one fragment does not stop another from
        // trying its stronger moods.
        if (candidates.size() != before) continue;
        // A mild mood that found nothing asks the stronger one beside it (2 -> 1, 4 -> 5).
        const int a2 = 2 * a - 3;
        // The formula fits bands 2 and 4 (2*2-3 = 1, 2*4-3 = 5). Bands 1 and 5 would give -1 and
        // 7, outside the table, so the IsMild tests must come before the use.
        const int n2 = 2 * n - 3;
        if (IsMild(a)) Collect(*table, s, a2, n, text, candidates);
        if (IsMild(n)) Collect(*table, s, a, n2, text, candidates);
        if (IsMild(a) && IsMild(n)) Collect(*table, s, a2, n2, text, candidates);
    }
    // Asked when no fragment gave anything, with the plain bands and no stronger mood.
    if (candidates.empty() && default_) Collect(*default_, s, a, n, text, candidates);
    return candidates;
}

std::string CConvoManager::GetReply(CMobile* npc, CMobile* speaker, CMobile* subject,
                                    const char* text) {
    const std::vector<ConvoCandidate> candidates = Candidates(npc, speaker, text);
    // The draw below needs at least one candidate, or its upper bound would be -1.
    if (candidates.empty()) return {};
    const ConvoCandidate& chosen =
        candidates[static_cast<size_t>(RandomRange(0, static_cast<int>(candidates.size()) - 1))];
    // Without a subject the speaker stands in, so "_name_" then gives the speaker's name.
    return ExpandConvoReply(chosen.reply, npc, speaker, subject ? subject : speaker, text,
                            chosen.key);
}
