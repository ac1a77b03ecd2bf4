/*
 * Turns the text of the conversation files into defines, fragment names and table entries. The
 * three Compile methods pull tokens through a Reader, which puts file and line on an error and
 * returns false, so a failure passes straight up. CompileDefines has to run before the other two,
 * because they hand the manager's defines to their tokenizer. CompileFragment keeps a stack of
 * open blocks and files a quoted reply under the values of the blocks around it.
 */
#include "server/rules/convo/convo_compiler.h"

#include <cstdio>

#include "server/rules/convo/convo_manager.h"
#include "server/rules/convo/convo_tokens.h"

namespace {

bool StartsWithLetter(const std::string& t) {
    return !t.empty() && ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z'));
}
bool StartsWithLetterOrDigit(const std::string& t) {
    return StartsWithLetter(t) || (!t.empty() && t[0] >= '0' && t[0] <= '9');
}
// Strings arrive with their quotes still on. The length test keeps a lone quote from counting as
// both ends.
bool IsQuoted(const std::string& t) {
    return t.size() >= 2 && t.front() == '"' && t.back() == '"';
}
// Call after IsQuoted has said yes: below two characters the length would wrap around. The view
// points into the token and dies when the token is next overwritten.
std::string_view Unquoted(const std::string& t) {
    return std::string_view(t).substr(1, t.size() - 2);
}

enum BlockKind { kFragmentBlock, kKeyBlock, kSophisticationBlock, kAttitudeBlock, kNotorietyBlock };

// One open block. A #key block fills keys, the other three directives fill values, and the
// fragment block leaves both empty.
struct Block {
    BlockKind kind;
    int line;
    std::vector<std::string> keys;
    std::vector<int> values;
};

// A text's tokens with the file's messages.
class Reader {
public:
    // The file name is held by reference, so it must outlive the reader; a null error drops the
    // message.
    Reader(std::string_view text, const std::string& file, const std::vector<ConvoDefine>* defines,
           std::string* error)
        : tokens_(text, defines), file_(file), error_(error) {}

    bool Next(std::string& token) { return tokens_.Next(token); }
    // The next token, which must exist.
    bool Expect(std::string& token, const char* what) {
        if (tokens_.Next(token)) return true;
        return Fail(std::string("Unexpected end of file, expected ") + what);
    }
    // The constant false lets callers write "return in.Fail(...)".
    bool Fail(const std::string& message) {
        if (error_) *error_ = ConvoMessage(file_, tokens_.Line(), message);
        return false;
    }
    // Records why the text stopped early, when it did.
    void NoteStop(std::vector<std::string>& warnings) {
        // Next returns false both at the true end and at an early stop; the stop text tells them
        // apart, so this belongs after the token loop. A stop in the middle of a directive
        // surfaces as Expect's error instead.
        if (!tokens_.Stop().empty()) {
            warnings.push_back(ConvoMessage(file_, tokens_.Line(), tokens_.Stop()));
        }
    }
    int Line() const { return tokens_.Line(); }
    const std::string& File() const { return file_; }

private:
    ConvoTokenizer tokens_;
    const std::string& file_;
    std::string* error_;
};

bool ParseInt(const std::string& t, int& out) {
    // Six characters hold at most 999999, so the sum below cannot overflow an int.
    if (t.empty() || t.size() > 6) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == t.size()) return false;
    int value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        value = value * 10 + (t[i] - '0');
    }
    out = t[0] == '-' ? -value : value;
    return true;
}

// The values of a directive up to its "{".
bool ReadDirectiveValues(Reader& in, Block& block) {
    std::string t;
    if (block.kind == kSophisticationBlock) {
        if (!in.Expect(t, "low, medium or high")) return false;
        static const char* const kLevels[] = {"low", "medium", "high"};
        int level = 0;
        for (int i = 0; i < 3; ++i) {
            // The level is stored as 1 to 3, the same numbers ConvoSophistication returns;
            // "medium" gives 2, and 0 means no word matched.
            if (ConvoTextEquals(t, kLevels[i])) level = i + 1;
        }
        if (level == 0) return in.Fail("Expected low, medium or high, found " + t);
        block.values.push_back(level);
        if (!in.Expect(t, "{")) return false;
        return t == "{" || in.Fail("Expected { after #sophistication, found " + t);
    }
    // A value must follow the directive and each comma, so an empty list or a trailing comma
    // before "{" is an error.
    while (true) {
        if (!in.Expect(t, "a value")) return false;
        if (block.kind == kKeyBlock) {
            if (!IsQuoted(t)) return in.Fail("Expected a quoted key, found " + t);
            if (block.keys.size() >= static_cast<size_t>(ConvoTable::kMaxKeys)) {
                return in.Fail("More than 64 keys");
            }
            block.keys.emplace_back(Unquoted(t));
        } else {
            int value = 0;
            // Band 0 is accepted although ConvoBand gives 1 to 5: Collect looks in the 0 lists
            // whatever the score, so it serves as "any".
            if (!ParseInt(t, value) || value < 0 || value >= ConvoTable::kBands) {
                return in.Fail("Expected a band 0 to 5, found " + t);
            }
            if (block.values.size() >= static_cast<size_t>(ConvoTable::kMaxValues)) {
                return in.Fail("More than 32 values");
            }
            block.values.push_back(value);
        }
        if (!in.Expect(t, ", or {")) return false;
        if (t == "{") return true;
        if (t != ",") return in.Fail("Expected , or {, found " + t);
    }
}

// Leaves kind untouched when nothing matches. "#fragment" is absent from the table, so a second
// header inside an open fragment is refused as an unexpected token.
bool DirectiveKind(const std::string& t, BlockKind& kind) {
    static const struct {
        const char* word;
        BlockKind kind;
    } kDirectives[] = {{"#key", kKeyBlock},
                       {"#sophistication", kSophisticationBlock},
                       {"#attitude", kAttitudeBlock},
                       {"#notoriety", kNotorietyBlock}};
    for (const auto& d : kDirectives) {
        if (ConvoTextEquals(t, d.word)) {
            kind = d.kind;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ConvoMessage(const std::string& file, int line, const std::string& message) {
    return file + ":" + std::to_string(line) + ": " + message;
}

bool ConvoCompiler::CompileDefines(std::string_view text, const std::string& file,
                                   std::string* error) {
    // No defines go to the tokenizer here, as this text is what builds them.
    Reader in(text, file, nullptr, error);
    std::string t, name, value;
    while (in.Next(t)) {
        if (!ConvoTextEquals(t, "#define")) return in.Fail("Expected #define, found " + t);
        if (!in.Expect(name, "a define name")) return false;
        if (!StartsWithLetterOrDigit(name)) return in.Fail("Bad define name " + name);
        if (!in.Expect(value, "a define value")) return false;
        const bool number = !value.empty() && (value[0] == '-' || (value[0] >= '0' && value[0] <= '9'));
        if (!number || value.size() > 5) return in.Fail("Bad define value " + value);
        // Added as it is read, so the defines before a later error stay in the manager.
        manager_.Defines().push_back({name, value});
    }
    in.NoteStop(warnings_);
    return true;
}

bool ConvoCompiler::CompileFragmentList(std::string_view text, const std::string& file,
                                        std::vector<std::string>& names, std::string* error) {
    Reader in(text, file, &manager_.Defines(), error);
    std::string t, name;
    while (in.Next(t)) {
        if (!ConvoTextEquals(t, "#fragment")) return in.Fail("Expected #fragment, found " + t);
        if (!in.Expect(name, "a fragment name")) return false;
        if (!StartsWithLetterOrDigit(name)) return in.Fail("Bad fragment name " + name);
        if (names.size() >= static_cast<size_t>(kMaxFragments)) {
            return in.Fail("More than 127 fragments");
        }
        // Duplicates are kept, and Load then compiles that file once per mention.
        names.push_back(name);
    }
    in.NoteStop(warnings_);
    return true;
}

bool ConvoCompiler::CompileFragment(std::string_view text, const std::string& file,
                                    std::string* error) {
    Reader in(text, file, &manager_.Defines(), error);
    // Outermost first: the fragment block is at the front, the innermost block at the back.
    std::vector<Block> open;
    ConvoTable* table = nullptr;
    std::string t;
    while (in.Next(t)) {
        // An empty stack means outside a fragment. Once its "}" has closed one, another header may
        // follow, so one file can fill several tables.
        if (open.empty()) {
            if (!ConvoTextEquals(t, "#fragment")) return in.Fail("Expected #fragment, found " + t);
            const int headerLine = in.Line();
            std::string names[3];
            // The header is three names, "A, B, C {": a comma must follow the first two and a
            // brace the third. Just the third name picks the table; the others are checked and
            // dropped.
            for (int i = 0; i < 3; ++i) {
                if (!in.Expect(names[i], "a fragment name")) return false;
                if (!StartsWithLetter(names[i])) return in.Fail("Bad fragment name " + names[i]);
                if (!in.Expect(t, i < 2 ? "," : "{")) return false;
                if (t != (i < 2 ? "," : "{")) {
                    return in.Fail(std::string("Expected ") + (i < 2 ? "," : "{") + ", found " + t);
                }
            }
            table = &manager_.GetOrCreateTable(names[2]);
            open.push_back({kFragmentBlock, headerLine, {}, {}});
            continue;
        }
        // Commas between replies and blocks are optional separators.
        if (t == ",") continue;
        if (t == "}") {
            open.pop_back();
            continue;
        }
        if (IsQuoted(t)) {
            ConvoContext context;
            bool keyed = false;
            // Gathers the values of the enclosing blocks. With #sophistication high around #key
            // "hail", a reply gets sophistication {3} and keys {hail}. No kind nests in itself, so
            // the assignments cannot overwrite an outer block's values.
            for (const Block& b : open) {
                switch (b.kind) {
                    case kKeyBlock:
                        keyed = true;
                        context.keys.insert(context.keys.end(), b.keys.begin(), b.keys.end());
                        break;
                    case kSophisticationBlock:
                        context.sophistication = b.values;
                        break;
                    case kAttitudeBlock:
                        context.attitude = b.values;
                        break;
                    case kNotorietyBlock:
                        context.notoriety = b.values;
                        break;
                    default:
                        break;
                }
            }
            if (!keyed) return in.Fail("Reply outside a #key block");
            std::string why;
            if (!table->AddEntry(Unquoted(t), context, &why)) return in.Fail(why);
            continue;
        }
        // The line is taken before the values are read, so the unclosed-block warning points at
        // the directive even when its list spans lines.
        Block block{kFragmentBlock, in.Line(), {}, {}};
        if (!DirectiveKind(t, block.kind)) return in.Fail("Unexpected token " + t);
        // Nesting one kind in itself would leave two value lists competing for one slot of the
        // context.
        for (const Block& b : open) {
            if (b.kind == block.kind) return in.Fail(t + " inside another " + t + " block");
        }
        if (open.size() >= static_cast<size_t>(kMaxOpenBlocks)) {
            return in.Fail("Blocks nested too deeply");
        }
        if (!ReadDirectiveValues(in, block)) return false;
        open.push_back(std::move(block));
    }
    in.NoteStop(warnings_);
    // A warning and not an error, so the replies already filed stay in use. It names the innermost
    // block still open.
    if (!open.empty()) {
        char message[64];
        std::snprintf(message, sizeof message, "Unclosed block starting line %d.", open.back().line);
        warnings_.push_back(ConvoMessage(file, open.back().line, message));
    }
    return true;
}
