#pragma once
// EScript: the small line-oriented language with which a privileged player edits the world
// around himself. A script is the text file "escripts/<name>.esc" of the data archive and runs
// to its end at once, inside one server tick.
//
// Lines: a line ends at a line feed, a carriage return or the end of the file (so CR LF gives
// an extra empty line, which counts); leading white space is dropped. Only lines starting with
// '@' do anything: "@COMMAND@ [arguments]", the arguments being the text between the first '['
// after the command and the next ']' (or the line's end). Tokens are delimited by their own
// first character: %int%, $list$, #expression#, :label:.
//
// Commands (case-insensitive): ASSIGN, NEWOBJ, RANDJUMP, IF, IFNOT, ENDIF, WHILE, WHILENOT,
// ENDLOOP, MESSAGE, ESCRIPT, UPDATE, NOUPDATE, GETTERR, GETALT, SETTERR, SETALT, PRINTVARS,
// QLOAD; docs/scripting.md describes each for script authors. Expressions are evaluated left
// to right without precedence, starting from 0; arithmetic wraps at 32 bits.
//
// Every message and error goes to the player as a plain system message: "EScr: <text>", and
// for an error "EScr: <error> [<line>]", after which the run ends once the current command is
// done. An integer variable is 0 and a list empty until assigned.
//
// Limits (each an error that ends the run): lines of 255 characters, variable names of 15,
// 1,024 variables a run, 1,024 numbers a list, 32 labels a RANDJUMP, 128 open loops, ESCRIPT
// nested 8 deep (a deeper one ends the callers too), 1,000,000 lines read a run (nested runs
// included: an endless loop ends), script files of 1 MiB; script names holding '/', '\' or
// ".." are refused. PRINTVARS output is cut at 1,023 characters. A terrain value out of range
// (tile 0-16383, altitude -128-127) is an error, and so is an object made while the world holds
// as many as scripts may make; an edit the world refuses (its terrain is read-only, the player
// is told) ends the run quietly. A command whose tokens lack their
// closing delimiter reports "nondelimited line" and changes nothing.
#include <string>

#include "platform/types.h"

class CPlayer;

constexpr int kEScriptMaxLine = 255;
constexpr int kEScriptMaxName = 15;
constexpr int kEScriptMaxVariables = 1024;
constexpr int kEScriptMaxListNumbers = 1024;
constexpr int kEScriptMaxLabels = 32;
constexpr int kEScriptMaxLoops = 128;
constexpr int kEScriptMaxNesting = 8;
constexpr int kEScriptMaxLinesARun = 1000000;
constexpr int kEScriptMaxPrintVars = 1023;
constexpr size_t kEScriptMaxFileBytes = 1 << 20;

// The archive member a script of that name is read from.
std::string EScriptPath(const std::string& name);
// Reads escripts/<name>.esc from the data archive (at most one byte past kEScriptMaxFileBytes);
// false when it cannot be opened.
bool ReadEScriptFile(const std::string& name, std::string& text);

// What a script asks of the world. The game's own (EScriptPlayerWorld below) edits the live
// world for a player; tests and the benchmark put in their own.
class EScriptWorld {
public:
    enum class Edit { kDone, kOffMap, kRefused };
    enum class Made { kMade, kGone, kOffMap, kBadType, kNoStatic, kWorldFull };
    enum class ObjectKind { kStatic, kContainer, kDynamic };

    virtual ~EScriptWorld() = default;
    // The text of escripts/<name>.esc (at most one byte past kEScriptMaxFileBytes is read);
    // false when it cannot be opened.
    virtual bool ReadScript(const std::string& name, std::string& text) = 0;
    // One message to the player.
    virtual void Tell(const char* text) = 0;
    // The terrain of cell (x, y); false off the map.
    virtual bool GetTerrain(int x, int y, int& tile, int& altitude) = 0;
    // Sets one part of cell (x, y): a tile or altitude of -666 is left as it is.
    virtual Edit SetTerrain(int x, int y, int tile, int altitude) = 0;
    // A new object of the type at (x, y, z); its height when made. kWorldFull while the world
    // holds as many objects (or statics) as scripts may make, or as the running class may
    // (server/world/objects/world_bounds.h).
    virtual Made NewObject(ObjectKind kind, int type, int x, int y, int z, int& height) = 0;
    // QLOAD's request to load a terrain script.
    virtual void LoadTerrainScript(const char* name, int count) = 0;
};

// Runs escripts/<name>.esc for a player standing at (x, y, z) with the argument text (its
// words become _ARG1, _ARG2 ... and their count _ARGC).
void RunEScript(EScriptWorld& world, const char* name, const char* arguments, int x, int y, int z);

// The live world for a player: the player's terrain edits, objects placed in the world,
// messages sent to the player.
class EScriptPlayerWorld : public EScriptWorld {
public:
    explicit EScriptPlayerWorld(CPlayer& player) : player_(player) {}
    bool ReadScript(const std::string& name, std::string& text) override;
    void Tell(const char* text) override;
    bool GetTerrain(int x, int y, int& tile, int& altitude) override;
    Edit SetTerrain(int x, int y, int tile, int altitude) override;
    Made NewObject(ObjectKind kind, int type, int x, int y, int z, int& height) override;
    void LoadTerrainScript(const char* name, int count) override;

private:
    CPlayer& player_;
};

// The script builtin's run: the script for the player, at the player's place.
void RunEScriptForPlayer(CPlayer& player, const char* name, const char* arguments);
