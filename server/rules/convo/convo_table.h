#pragma once
// One table of NPC replies (one per fragment name): a list of (key pattern, reply) pairs for
// every conversation context (sophistication 0..3, attitude band 0..5, notoriety band 0..5;
// 0 is "any"), each in the order the entries were compiled. The table owns its texts.
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ConvoPair {
    const char* key;
    const char* reply;
};

// The values of the blocks open around a reply, from the outermost inward.
struct ConvoContext {
    std::vector<std::string> keys;  // at most kMaxKeys
    std::vector<int> sophistication, attitude, notoriety;  // at most kMaxValues each
};

class ConvoTable {
public:
    static constexpr int kSophistications = 4;
    static constexpr int kBands = 6;
    static constexpr int kMaxKeys = 64;
    static constexpr int kMaxValues = 32;

    explicit ConvoTable(std::string name) : name_(std::move(name)) {}
    ConvoTable(const ConvoTable&) = delete;
    ConvoTable& operator=(const ConvoTable&) = delete;

    const std::string& Name() const { return name_; }

    // Appends (key, reply) to the list of the context. Values outside their ranges are
    // refused (false).
    bool AddReply(std::string_view key, std::string_view reply, int sophistication, int attitude,
                  int notoriety);
    // Files a compiled reply under every combination of the context's values (a dimension
    // without values: 0) and every key. False with a message when the context holds more
    // keys or values than a reply may have, or a value out of range.
    bool AddEntry(std::string_view reply, const ConvoContext& context, std::string* error);

    // The list of a context; an empty one outside the ranges.
    const std::vector<ConvoPair>& List(int sophistication, int attitude, int notoriety) const;
    // Every pair of the table.
    size_t PairCount() const;

private:
    const char* Intern(std::string_view text);

    std::string name_;
    std::vector<ConvoPair> lists_[kSophistications][kBands][kBands];
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, const char*> interned_;
};
