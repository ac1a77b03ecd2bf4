#pragma once
// Integer code as the interpreter runs it. A tree of int operators is compiled on first use
// into a short list of register operations, noted in its root node, so that the expression
// runs in one loop instead of one recursive call per operator and parenthesis. Operands are
// read where they are: a local variable from the frame, a constant from the operation, an
// intermediate value from a register, an int member from the instance, an int item of a list
// local from the list. Anything else (a call, another subscript) is one operation that the
// thread evaluates as before, in the same left-to-right order as the tree. A script function
// call whose arguments are all such values has its arguments computed by the code and read
// straight from where they are when the call pushes them.
//
// A body is compiled the same way, noted in its variable table: the statements that compute
// ints into locals and members and jump (assignments, increments, ifs and loops, returns of
// an int), int appends to a list local and calls standing alone become operations of their
// own, every other statement one operation that the thread runs as before. Each statement's
// first operation is marked: the thread counts statements against its budgets there, exactly
// as when it walks the chain (or a block of them at once, see IntCode). Frequent shapes are
// one operation: an operator and the division by a constant after it, a loop's jump back and
// its test, and the increase of its counter before them.
#include <vector>

#include "platform/types.h"
#include "script/language/script_class.h"
#include "script/language/statement_tree.h"
#include "script/runtime/fast_ops.h"

// Where an operand is.
enum class IntMode : u8 { Local = 0, Const = 1, Reg = 2 };

// The operation codes: each binary operator once per pair of operand modes, the same with
// the result going to the local `target` (body code), then '!' and a plain copy once per
// operand mode, then the evaluation of another node.
constexpr u16 IntBinaryCode(FastOp op, IntMode a, IntMode b) {
    return static_cast<u16>((op - kOpPlus) * 9 + static_cast<u8>(a) * 3 + static_cast<u8>(b));
}
constexpr u16 kIntBinaryCodes = IntBinaryCode(kOpLe, IntMode::Reg, IntMode::Reg) + 1;
constexpr u16 IntBinaryToLocalCode(FastOp op, IntMode a, IntMode b) {
    return static_cast<u16>(kIntBinaryCodes + IntBinaryCode(op, a, b));
}
constexpr u16 kIntNot = 2 * kIntBinaryCodes;  // + mode of a
constexpr u16 kIntMove = kIntNot + 3;         // + mode of a
constexpr u16 kIntSub = kIntMove + 3;
// Statements of body code.
constexpr u16 kIntStoreLocal = kIntSub + 1;       // + mode of b: local a = b
constexpr u16 kIntIncLocal = kIntStoreLocal + 3;  // local a + 1
constexpr u16 kIntDecLocal = kIntIncLocal + 1;    // local a - 1
constexpr u16 kIntJumpIfZero = kIntDecLocal + 1;  // + mode of a: to target when a is 0
constexpr u16 kIntJump = kIntJumpIfZero + 3;      // to target
constexpr u16 kIntReturn = kIntJump + 1;          // + mode of a
constexpr u16 kIntReturnVoid = kIntReturn + 3;
constexpr u16 kIntSlow = kIntReturnVoid + 1;  // the statement node, run by the thread
constexpr u16 kIntNop = kIntSlow + 1;
constexpr u16 kIntReleaseTemps = kIntNop + 1;  // after a statement that evaluated other nodes
// A comparison (kOpEq .. kOpLe) of a and b and a jump to target when it is false, once per
// pair of operand modes.
constexpr u16 IntJumpCode(FastOp op, IntMode a, IntMode b) {
    return static_cast<u16>(kIntReleaseTemps + 1 + (op - kOpEq) * 9 + static_cast<u8>(a) * 3 +
                            static_cast<u8>(b));
}

// A script function call whose arguments the code computed: `a` is the first of its
// arguments in the code's `args`, `b` their count, `node` the call, `target` the called
// function's index in the class (the call's value, kept here so that a call finds its
// function without reading the node).
constexpr u16 kIntCall = IntJumpCode(kOpLe, IntMode::Reg, IntMode::Reg) + 1;
// The same call as a statement of its own: its value is the one the statement leaves.
constexpr u16 kIntCallStatement = kIntCall + 1;
// The member `a` of the thread's instance into a register (0 when there is none).
constexpr u16 kIntMember = kIntCallStatement + 1;
// Body code: member a = b, + mode of b.
constexpr u16 kIntStoreMember = kIntMember + 1;
// The int or object item `b` (+ mode of b) of the list local `a` into a register; `target`
// is the item's type. A missing item or one of another type stops the thread.
constexpr u16 kIntListItem = kIntStoreMember + 3;
// Body code: appends the int or object `b` (+ mode of b) to the list local `a`; `target` is
// the item's type.
constexpr u16 kIntAppend = kIntListItem + 3;
// a / b and a % b (+ mode of a) into a register, where b is a constant of magnitude 2 or
// more: a multiplication by its reciprocal (`reciprocal`) instead of a division.
constexpr u16 kIntDivConst = kIntAppend + 3;
constexpr u16 kIntModConst = kIntDivConst + 3;
// Body code: the same into the local `target`.
constexpr u16 kIntToLocalOfConstDivision = 6;
constexpr u16 kIntDivConstToLocal = kIntModConst + 3;
constexpr u16 kIntModConstToLocal = kIntDivConstToLocal + 3;
// Body code: the end of the body, after its last statement (where jumps to the end land).
constexpr u16 kIntEnd = kIntModConstToLocal + 3;
// Fast body code only (see IntCode::fast): a jump to a loop's test made one operation with
// it: the comparison of a and b (once per operator and pair of operand modes) and a jump to
// `alt` (the loop's body) when it holds, else to `target` (past the loop).
constexpr u16 IntLoopCode(FastOp op, IntMode a, IntMode b) {
    return static_cast<u16>(kIntEnd + 1 + (op - kOpEq) * 9 + static_cast<u8>(a) * 3 +
                            static_cast<u8>(b));
}
// The same after the local `a` was increased by one, the statement before the jump: the
// loop's test compares that local (always operand a) with b (+ mode of b).
constexpr u16 IntIncLoopCode(FastOp op, IntMode b) {
    return static_cast<u16>(IntLoopCode(kOpLe, IntMode::Reg, IntMode::Reg) + 1 +
                            (op - kOpEq) * 3 + static_cast<u8>(b));
}
// (a op b) / c and (a op b) % c for op +, - or *, where c is a constant of magnitude 2 or
// more (as kIntDivConst: `reciprocal`, and c in `alt`): once per pair of operand modes, into
// the register dst or (body code) the local `target`.
enum class IntFusedDivision : u8 { DivToReg = 0, ModToReg = 1, DivToLocal = 2, ModToLocal = 3 };
// The codes of one kind: three operators, nine pairs of operand modes each, in the order of
// IntBinaryCode, so that a kind's code is its first plus the operator's IntBinaryCode.
constexpr u16 kIntFusedDivisionKindCodes = 27;
constexpr u16 IntArithDivisionCode(FastOp op, IntMode a, IntMode b, IntFusedDivision kind) {
    return static_cast<u16>(IntIncLoopCode(kOpLe, IntMode::Reg) + 1 +
                            static_cast<u8>(kind) * kIntFusedDivisionKindCodes +
                            IntBinaryCode(op, a, b));
}
constexpr u16 kIntArithDivisions =
    IntArithDivisionCode(kOpPlus, IntMode::Local, IntMode::Local, IntFusedDivision::DivToReg);
constexpr u16 kIntArithDivisionsToLocal =
    IntArithDivisionCode(kOpPlus, IntMode::Local, IntMode::Local, IntFusedDivision::DivToLocal);
// Body code: the return of a binary int operator's value (kOpPlus .. kOpLe), once per pair
// of operand modes.
constexpr u16 IntBinaryReturnCode(FastOp op, IntMode a, IntMode b) {
    return static_cast<u16>(kIntArithDivisionsToLocal + 2 * kIntFusedDivisionKindCodes +
                            IntBinaryCode(op, a, b));
}
constexpr u16 kIntBinaryReturns = IntBinaryReturnCode(kOpPlus, IntMode::Local, IntMode::Local);
// Body code: a call of one argument made one operation with the +, - or * that computes
// that argument (once per operator and pair of operand modes), the commonest shape of a
// recursion (`f(n - 1)`). `a` and `b` are the operator's operands, `alt` the call's own
// argument in the code's `args` (the register `dst`, which also gets the call's value), and
// the rest as kIntCall.
constexpr u16 IntCallOfCode(FastOp op, IntMode a, IntMode b) {
    return static_cast<u16>(kIntBinaryReturns + kIntBinaryCodes + IntBinaryCode(op, a, b));
}
constexpr u16 kIntCallsOf = IntCallOfCode(kOpPlus, IntMode::Local, IntMode::Local);
constexpr u16 kIntCallsOfEnd = IntCallOfCode(kOpMult, IntMode::Reg, IntMode::Reg) + 1;
// Whether the operation calls a script function with arguments the code computed.
inline bool IsIntCall(u16 code) {
    return code == kIntCall || code == kIntCallStatement ||
           (code >= kIntCallsOf && code < kIntCallsOfEnd);
}
// Body code: a string statement the thread makes itself (RunStringStatement): an assignment
// of a string or of an int read from one, or a string appended to a list. `node` is the
// statement.
constexpr u16 kIntStringStatement = kIntCallsOfEnd;
constexpr u16 kIntCodeCount = kIntStringStatement + 1;

// The value of a binary int operator (kOpPlus .. kOpLe) on two values; with a constant
// operator it folds to the one expression.
[[gnu::always_inline]] inline s32 IntBinaryValue(FastOp op, s32 a, s32 b) {
    switch (op) {
        case kOpPlus:
            return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b));
        case kOpMinus:
            return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b));
        case kOpMult:
            return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b));
        case kOpDiv:
            return ScriptDiv(a, b);
        case kOpMod:
            return ScriptMod(a, b);
        case kOpAnd:
            return a != 0 && b != 0;
        case kOpOr:
            return a != 0 || b != 0;
        case kOpXor:
            return a ^ b;
        case kOpEq:
            return a == b;
        case kOpNe:
            return a != b;
        case kOpGt:
            return a > b;
        case kOpLt:
            return a < b;
        case kOpGe:
            return a >= b;
        case kOpLe:
            return a <= b;
        default:
            return 0;
    }
}

// Division and remainder by a constant divisor d of magnitude 2 or more, exact for every
// dividend: with the 64-bit reciprocal m = 2^64 / |d| rounded up, the quotient of |a| is the
// high word of m * |a| and the remainder the high word of (m * |a| mod 2^64) * |d|. Signs
// follow the int type's truncating division, as ScriptDiv and ScriptMod answer them.
inline bool HasIntReciprocal(s32 d) {
    return d >= 2 || d <= -2;
}
inline u32 IntMagnitude(s32 v) {
    return v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v);
}
inline u64 IntReciprocal(s32 d) {
    return ~u64{0} / IntMagnitude(d) + 1;
}
[[gnu::always_inline]] inline s32 DivByReciprocal(s32 a, s32 d, u64 m) {
    const u32 q =
        static_cast<u32>((static_cast<unsigned __int128>(m) * IntMagnitude(a)) >> 64);
    return (a < 0) != (d < 0) ? static_cast<s32>(0u - q) : static_cast<s32>(q);
}
[[gnu::always_inline]] inline s32 ModByReciprocal(s32 a, s32 d, u64 m) {
    const u64 low = m * IntMagnitude(a);
    const u32 r = static_cast<u32>((static_cast<unsigned __int128>(low) * IntMagnitude(d)) >> 64);
    return a < 0 ? static_cast<s32>(0u - r) : static_cast<s32>(r);
}

// An expression needing more registers than this is left to the tree walk.
constexpr int kMaxIntRegisters = 64;

// An argument of a kIntCall: a local passes its whole slot, a constant or a register its
// int.
struct IntArgument {
    IntMode mode = IntMode::Const;
    s32 value = 0;
};

// A `count` that always sends the thread to its slow path: larger than any distance the
// thread keeps between its statement count and its next look at the clock.
constexpr u16 kIntCountAlwaysChecks = 0xFFFF;

struct IntOperation {
    u16 code = 0;
    u8 dst = 0;              // the register that gets the result
    bool statement = false;  // body code: the first operation of the statement `at`
    s32 a = 0;   // first operand: a local's index, a constant or a register
    s32 b = 0;   // second operand, the same
    u32 target = 0;  // body code: the operation a jump goes to, the local a result goes to
    const ScriptNode* node = nullptr;  // kIntSub, kIntCall: the node; kIntSlow: the statement
    // Body code: the statements the thread counts against its budgets as it comes to this
    // operation (see IntCode::fast), or kIntCountAlwaysChecks.
    u16 count = 0;
    // The loop operations: where the loop's body starts; a division made one operation with
    // the operator before it: the constant divisor.
    u32 alt = 0;
    const ScriptNode* at = nullptr;    // body code: the statement this operation belongs to
    // Body code: where the thread's loop runs the operation, noted on the code's first run.
    mutable const void* run = nullptr;
    u64 reciprocal = 0;  // kIntDivConst, kIntModConst: IntReciprocal of the constant b
};

// The note the interpreter makes in an int operator's node (a builtin call of any other row
// notes its row instead, see CallBuiltinNode); an empty one marks an expression left to the
// tree walk.
//
// Body code comes in two forms of the same length, an operation of one standing for the
// operation at the same place in the other. `ops` counts statement by statement: each
// statement's first operation counts one. `fast` counts a run of statements at once: a
// block (statements that follow one another, which nothing jumps into but the first, and
// in which only the last may jump, leave, call out or stop the thread) is counted whole at
// its first operation, and a jump back to a loop's test is one operation with the test
// (counted with the block that jumps). When a block's count would reach the thread's next
// look at the clock, or a quit is asked for, the thread goes on in `ops` from the block's
// first statement, and comes back to `fast` at the first block that does not; there a
// block's first operation counts kIntCountAlwaysChecks. So the thread stops at the same
// statement either way.
class IntCode final : public ScriptRunNote {
public:
    std::vector<IntOperation> ops;
    std::vector<IntOperation> fast;  // body code: the same, counted a block at a time
    std::vector<IntArgument> args;      // kIntCall: the calls' arguments, each call's in a row
    u8 result = 0;                      // expression code: the register of the value
    const ScriptNode* head = nullptr;   // body code: the chain it was compiled from
    const ScriptVarTable* vars = nullptr;  // body code: the table it is noted in
    // Body code: no operation releases the statements' temporaries or sets the value the
    // last statement left, so that a call of it keeps neither of its caller's.
    bool plain = false;
    mutable bool threaded = false;  // the operations' `run` are noted
};

// Compile and note the code of a node or a body (see IntCodeOf and BodyCodeOf).
const IntCode* CompileIntCode(const ScriptNode* root);
const IntCode* CompileBodyCode(const ScriptVarTable& vars);

// The compiled form of an int operator node (a binary int operator, '!' or parentheses),
// made and noted in the node on first use; null when the node is none of these or its
// expression needs more than kMaxIntRegisters registers.
inline const IntCode* IntCodeOf(const ScriptNode* root) {
    if (!root->runNote) return CompileIntCode(root);
    const auto* code = static_cast<const IntCode*>(root->runNote.get());
    return code->ops.empty() ? nullptr : code;
}

// The compiled form of a body, made and noted in the table on first use (again when the
// table's body changed); null when the body is empty or cannot be compiled (a chain that
// loops on itself, a jump out of it), which then runs statement by statement. Each
// statement's runPc is its first operation.
inline const IntCode* BodyCodeOf(const ScriptVarTable& vars) {
    const auto* code = static_cast<const IntCode*>(vars.runNote.get());
    if (!code || code->head != vars.body) return CompileBodyCode(vars);
    return code->ops.empty() ? nullptr : code;
}
