/*
 * Turns the definition text into a starting level per bank and resource type. The text is searched
 * several times from the start, once per kind of rule, so bounds and positive rules apply wherever
 * they stand, while "set" statements act in the order written. During loading capacities are 0 and
 * the level lives in the amount; the last loop copies it into the capacity, which leaves each bank
 * full. A malformed statement ends the search for its kind, and what was read before it stays in
 * force.
 */
#include "server/area/bank_definitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/log_sink.h"
#include "server/area/resource_bank.h"
#include "server/world/resources/resource_type.h"

namespace {

constexpr size_t kWordCapacity = 128;  // words keep 127 characters
constexpr s64 kHighest = INT32_MAX;

bool IsSeparator(char c) {
    return c == ' ' || c == '\n' || c == '\r';
}

s32 Saturate(s64 v) {
    return static_cast<s32>(std::clamp<s64>(v, INT32_MIN, INT32_MAX));
}

// A cursor over the definition text.
class BankDefs {
public:
    explicit BankDefs(const std::string& text) : text_(text) {}

    void Rewind() { at_ = 0; }
    bool AtEnd() const { return at_ >= text_.size(); }
    // Moves just past the next occurrence of the keyword; false (at the end) when none.
    bool FindKeyword(const char* keyword) {
        // A plain substring search: the keyword is also found at the end of a longer word, and
        // line starts have no meaning.
        const size_t found = text_.find(keyword, at_);
        if (found == std::string::npos) {
            at_ = text_.size();
            return false;
        }
        at_ = found + std::strlen(keyword);
        return true;
    }
    bool ReadWord(std::string& out) {
        SkipSeparators();
        out.clear();
        while (!AtEnd() && !IsSeparator(text_[at_]) && text_[at_] != '\0') {
            // Characters beyond the limit are dropped but still consumed, so the next read starts
            // behind the whole word.
            if (out.size() < kWordCapacity - 1) out.push_back(text_[at_]);
            ++at_;
        }
        return !out.empty();
    }
    bool ReadNumber(s64& out) {
        SkipSeparators();
        out = 0;
        bool any = false;
        while (!AtEnd() && text_[at_] >= '0' && text_[at_] <= '9') {
            // Capping after each digit keeps the product small, so a digit run of any length ends
            // at 2147483647 instead of overflowing. A sign is not a digit, so "-5" fails here.
            out = std::min(out * 10 + (text_[at_] - '0'), kHighest);
            ++at_;
            any = true;
        }
        return any;
    }
    bool ReadOperator(char& out) {
        SkipSeparators();
        if (AtEnd()) return false;
        out = text_[at_++];
        // strchr also finds the terminator of its search string, so a zero character has to be
        // excluded separately.
        return std::strchr("+-/*", out) != nullptr && out != '\0';
    }

private:
    void SkipSeparators() {
        while (!AtEnd() && IsSeparator(text_[at_]))
            ++at_;
    }
    const std::string& text_;
    size_t at_ = 0;
};

// The limits for each type, indexed by type number. They are filled before any level is set,
// because SetLevel applies them on every change.
struct Rules {
    std::array<bool, kResourceTypeCount> positive{};
    std::array<s32, kResourceTypeCount> upper{};
    std::array<s32, kResourceTypeCount> lower{};

    s32 Clamp(int type, s64 v) const {
        // The upper bound comes first, so the lower one wins when they cross: with upper 10 and
        // lower 20, a level of 15 becomes 10 and then 20.
        v = std::min<s64>(v, upper[static_cast<size_t>(type)]);
        v = std::max<s64>(v, lower[static_cast<size_t>(type)]);
        return Saturate(v);
    }
    s64 ApplyPositive(int type, s64 v) const {
        return positive[static_cast<size_t>(type)] && v < 0 ? 0 : v;
    }
    // Sets the bank's amount so that amount + capacity is the bounded level.
    void SetLevel(CResourceBank& bank, int type, s64 level) const {
        // With the capacity at 0 during loading, the difference is the level itself. For a
        // positive type a negative difference becomes 0.
        const s64 d = static_cast<s64>(Clamp(type, level)) - bank.GetCapacity(type);
        bank.SetAmount(type, ApplyPositive(type, d));
    }
};

// The type number of an internal name, or -1 when there is none or it lies beyond 101.
int TypeOf(const std::string& name) {
    const int n = GetResourceTypes().FindNumber(name.c_str());
    return n > 0 && n < kResourceTypeCount ? n : -1;
}

// The level is a sum of two 32-bit values and n is at most 2147483647, so even the product fits 64
// bits. SetLevel brings the result back into range. Division drops the fraction: 90 / 4 gives 22.
s64 Combine(s64 v, char op, s64 n) {
    switch (op) {
        case '+': return v + n;
        case '-': return v - n;
        case '*': return v * n;
        default: break;
    }
    if (n == 0) {
        GetLogSink().Log(0, 0, 0, "", "resbank", "error",
                         "bankdefs.txt: a \"set\" divides by 0; the level stays");
        return v;
    }
    return v / n;
}

// Rewinds first, so a bound may stand anywhere in the text. A later bound for the same type
// replaces the earlier one.
void ReadBounds(BankDefs& defs, const char* keyword, std::array<s32, kResourceTypeCount>& bound) {
    defs.Rewind();
    std::string word;
    s64 n = 0;
    while (defs.FindKeyword(keyword)) {
        if (!defs.ReadWord(word) || !defs.ReadNumber(n)) return;
        const int type = TypeOf(word);
        if (type < 0) return;
        bound[static_cast<size_t>(type)] = Saturate(n);
    }
}

}  // namespace

void LoadBankDefinitions(const std::string& text) {
    CResourceBankManager& manager = g_resourceBankManager;
    // Needed before any SetLevel call, which subtracts the capacity; values left from an earlier
    // load would distort the new levels.
    for (CResourceBank* bank : manager.Banks()) {
        for (int t = 0; t < kResourceTypeCount; ++t)
            bank->SetCapacity(t, 0);
    }
    // Returns before the scaling flags are set, so LoadBankDefinitionsIfNeeded does not take the
    // banks as loaded on this account.
    if (text.empty()) return;
    BankDefs defs(text);
    s64 factor = 1;
    // ReadNumber leaves 0 when it finds no digits, which would wipe out every base level, so the
    // factor goes back to 1.
    if (defs.FindKeyword("factor ") && !defs.ReadNumber(factor)) factor = 1;

    Rules rules;
    rules.upper.fill(INT32_MAX);
    rules.lower.fill(-INT32_MAX);
    std::string word;
    defs.Rewind();
    while (!defs.AtEnd()) {
        if (!defs.FindKeyword("positive ") || !defs.ReadWord(word)) break;
        const int type = TypeOf(word);
        if (type < 0) break;
        rules.positive[static_cast<size_t>(type)] = true;
    }
    ReadBounds(defs, "max ", rules.upper);
    ReadBounds(defs, "min ", rules.lower);

    const int types = std::min(GetResourceTypes().GetNextNumber(), kResourceTypeCount);
    for (int i = 0; i < manager.IndexCount(); ++i) {
        CResourceBank& bank = *manager.IndexAt(i);
        // A bank of 64 by 32 tiles has an area of 2048 and a side of 45 after truncation; factor 2
        // makes its base level 90. The sides are computed as doubles so that their product can't
        // overflow an int.
        const double area = (static_cast<double>(bank.x2) - bank.x1) * (static_cast<double>(bank.y2) - bank.y1);
        const s64 side = area > 0 ? static_cast<s64>(std::sqrt(area)) : 0;
        const s64 base = std::clamp<s64>(side * factor, INT32_MIN, INT32_MAX);
        for (int j = 0; j < types; ++j)
            rules.SetLevel(bank, j, base);
    }

    defs.Rewind();
    while (!defs.AtEnd()) {
        s64 x = 0, y = 0, n = 0;
        char op = 0;
        if (!defs.FindKeyword("set ") || !defs.ReadNumber(x) || !defs.ReadNumber(y) ||
            !defs.ReadWord(word) || !defs.ReadOperator(op) || !defs.ReadNumber(n)) {
            break;
        }
        CResourceBank* bank =
            manager.FindBankInIndexAt(static_cast<int>(std::min<s64>(x, INT32_MAX)),
                                      static_cast<int>(std::min<s64>(y, INT32_MAX)));
        // A tile without a bank skips just this statement, whereas a malformed statement or an
        // unknown type name ends the loop.
        if (!bank) continue;
        auto adjust = [&](int j) {
            // Reads the current level, so several statements for one bank build on each other: a
            // base of 90 with "+ 10" and then "* 2" gives 200, if no bound cuts in.
            const s64 level = static_cast<s64>(bank->GetAmount(j)) + bank->GetCapacity(j);
            rules.SetLevel(*bank, j, Combine(level, op, n));
        };
        if (word == "all") {
            for (int j = 0; j < kResourceTypeCount; ++j)
                adjust(j);
            continue;
        }
        const int type = TypeOf(word);
        if (type < 0) break;
        adjust(type);
    }

    for (CResourceBank* bank : manager.Banks()) {
        for (int j = 0; j < kResourceTypeCount; ++j)
            bank->SetCapacity(j, Saturate(static_cast<s64>(bank->GetCapacity(j)) + bank->GetAmount(j)));
        bank->scaling = 1;
    }
}

void LoadBankDefinitionsIfNeeded(const std::string* text) {
    const auto& banks = g_resourceBankManager.Banks();
    // One bank without the flag is enough to reload all of them. With no banks at all the test
    // holds and nothing is loaded.
    const bool all = std::all_of(banks.begin(), banks.end(),
                                 [](const CResourceBank* b) { return b->scaling == 1; });
    if (all) return;
    LoadBankDefinitions(text ? *text : std::string());
}
