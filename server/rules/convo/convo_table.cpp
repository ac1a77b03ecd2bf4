/*
 * Files each reply in a grid of lists indexed by sophistication, attitude and notoriety, and hands
 * those lists out by the same three numbers. AddEntry checks a whole context and then passes each
 * combination to AddReply, which stores both texts through Intern. The stored pairs are bare
 * pointers into the table's own texts, so they hold only while the table lives.
 */
#include "server/rules/convo/convo_table.h"

namespace {

bool InRange(int value, int count) {
    return value >= 0 && value < count;
}

}  // namespace

const char* ConvoTable::Intern(std::string_view text) {
    // Exact texts: a reply keeps its own capitals even when another differs only in case.
    auto it = interned_.find(text);
    if (it != interned_.end()) return it->second;
    // A deque does not move its elements when it grows at the end, so the pointers given out and
    // the map's key, a view of the kept string, stay valid. Growth of a vector could move short
    // strings and leave both dangling.
    const std::string& kept = texts_.emplace_back(text);
    interned_.emplace(std::string_view(kept), kept.c_str());
    return kept.c_str();
}

bool ConvoTable::AddReply(std::string_view key, std::string_view reply, int sophistication,
                          int attitude, int notoriety) {
    if (!InRange(sophistication, kSophistications) || !InRange(attitude, kBands) ||
        !InRange(notoriety, kBands)) {
        return false;
    }
    lists_[sophistication][attitude][notoriety].push_back({Intern(key), Intern(reply)});
    return true;
}

bool ConvoTable::AddEntry(std::string_view reply, const ConvoContext& context,
                          std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The checks all come before the first AddReply, so a refused context leaves the table as it
    // was.
    if (context.keys.size() > static_cast<size_t>(kMaxKeys)) return fail("More than 64 keys");
    const std::vector<int>* dims[3] = {&context.sophistication, &context.attitude,
                                       &context.notoriety};
    const int limits[3] = {kSophistications, kBands, kBands};
    for (int d = 0; d < 3; ++d) {
        if (dims[d]->size() > static_cast<size_t>(kMaxValues)) return fail("More than 32 values");
        for (int v : *dims[d]) {
            if (!InRange(v, limits[d])) return fail("Value out of range");
        }
    }
    static const std::vector<int> kAny = {0};
    auto or_any = [](const std::vector<int>& v) -> const std::vector<int>& {
        return v.empty() ? kAny : v;
    };
    // Two keys with sophistication 1 and 2, no attitude and notoriety 3 give four pairs: both keys
    // in [1][0][3] and both in [2][0][3]. A context without keys files nothing and still succeeds.
    for (int s : or_any(context.sophistication)) {
        for (int a : or_any(context.attitude)) {
            for (int n : or_any(context.notoriety)) {
                for (const std::string& key : context.keys) AddReply(key, reply, s, a, n);
            }
        }
    }
    return true;
}

const std::vector<ConvoPair>& ConvoTable::List(int sophistication, int attitude,
                                               int notoriety) const {
    static const std::vector<ConvoPair> kEmpty;
    if (!InRange(sophistication, kSophistications) || !InRange(attitude, kBands) ||
        !InRange(notoriety, kBands)) {
        return kEmpty;
    }
    return lists_[sophistication][attitude][notoriety];
}

size_t ConvoTable::PairCount() const {
    size_t count = 0;
    for (const auto& plane : lists_) {
        for (const auto& row : plane) {
            for (const auto& list : row) count += list.size();
        }
    }
    return count;
}
