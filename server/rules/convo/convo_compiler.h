#pragma once
// The compiler of the conversation files: define.lst ("#define NAME VALUE" repeated),
// fragment.lst ("#fragment NAME" repeated, at most 127) and the fragment files, whose
// blocks ("#key", "#sophistication", "#attitude", "#notoriety") file each quoted reply under
// their values in the table named by the file's "#fragment" header.
//
// Every message names the file and line. An error stops the file. A text that ends early (an
// unrecognised character, an unterminated comment or string, a token too long) or with
// blocks still open counts as compiled: what came before it stays, and a warning says so.
#include <string>
#include <string_view>
#include <vector>

class CConvoManager;

class ConvoCompiler {
public:
    static constexpr int kMaxFragments = 127;
    // At most this many blocks (the "#fragment" block included) are open at once.
    static constexpr int kMaxOpenBlocks = 62;

    explicit ConvoCompiler(CConvoManager& manager) : manager_(manager) {}

    // Adds the defines of a define.lst text. False with "file:line: message".
    bool CompileDefines(std::string_view text, const std::string& file, std::string* error);
    // The fragment names of a fragment.lst text, in order. False with "file:line: message".
    bool CompileFragmentList(std::string_view text, const std::string& file,
                             std::vector<std::string>& names, std::string* error);
    // Compiles a fragment file into its table (found or created). False with
    // "file:line: message"; the replies compiled before the error stay.
    bool CompileFragment(std::string_view text, const std::string& file, std::string* error);

    // "file:line: message" of each text that compiled with a flaw, in order.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    CConvoManager& manager_;
    std::vector<std::string> warnings_;
};

// "file:line: message".
std::string ConvoMessage(const std::string& file, int line, const std::string& message);
