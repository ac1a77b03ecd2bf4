#include "script/runtime/int_code.h"

#include <memory>
#include <unordered_map>

namespace {

struct IntOperand {
    IntMode mode;
    s32 value;
};

// Parentheses (and the object-to-int conversion, which is the same) only pass their operand.
const ScriptNode* SkipParentheses(const ScriptNode* n) {
    while (OpOf(n) == kOpNull && n->child)
        n = n->child;
    return n;
}

bool IsIntValueType(u8 type) {
    return type == kTypeInt || type == kTypeObject;
}

// An int or object member read by value: the code reads it itself.
bool IsIntMember(const ScriptNode* n) {
    return n->kind == NodeKind::Member && IsIntValueType(n->varType);
}

bool IsListLocal(const ScriptNode* n) {
    return n && (n->kind == NodeKind::Local || n->kind == NodeKind::LocalTarget) &&
           n->varType == kTypeList;
}

// An int or object item of a list local (l[i]): the code reads it itself.
bool IsLocalListItem(const ScriptNode* n) {
    return OpOf(n) == kOpListInt && IsListLocal(n->child) && n->child->next;
}

// True when evaluating the node runs anything besides int operators on locals, members,
// constants and list items: something that may change a local before an operand read later
// is used.
bool RunsOtherCode(const ScriptNode* n) {
    n = SkipParentheses(n);
    const FastOp op = OpOf(n);
    if (op == kNodeLocal || op == kNodeConst || IsIntMember(n)) return false;
    if (IsBinaryIntOp(op) && n->child && n->child->next)
        return RunsOtherCode(n->child) || RunsOtherCode(n->child->next);
    if (op == kOpNot && n->child) return RunsOtherCode(n->child);
    if (IsLocalListItem(n)) return RunsOtherCode(n->child->next);
    return true;
}

// True when every argument of the call is a local, a constant or int operators on them.
bool ArgumentsAreValues(const ScriptNode* call) {
    for (const ScriptNode* arg = call->child; arg; arg = arg->next)
        if (RunsOtherCode(arg)) return false;
    return true;
}

class IntCompiler {
public:
    // Body code (the thread's own loop runs it) may have a call made one operation with the
    // operator that computes its argument; expression code keeps them apart.
    IntCompiler(IntCode& code, bool body) : code_(code), body_(body) {}

    bool Fits() const { return fits_; }

    IntOperand Compile(const ScriptNode* n) {
        n = SkipParentheses(n);
        const FastOp op = OpOf(n);
        if (op == kNodeLocal) return {IntMode::Local, n->value};
        if (op == kNodeConst) return {IntMode::Const, n->value};
        if (IsBinaryIntOp(op) && n->child && n->child->next) {
            IntOperand a, b;
            CompilePair(n->child, n->child->next, a, b);
            Release(b);
            Release(a);
            if ((op == kOpDiv || op == kOpMod) && b.mode == IntMode::Const &&
                HasIntReciprocal(b.value)) {
                if (a.mode == IntMode::Reg && !code_.ops.empty()) {
                    // The operator that made the dividend, when it is +, - or *: one
                    // operation with the division.
                    IntOperation& last = code_.ops.back();
                    if (last.code < IntBinaryCode(kOpDiv, IntMode::Local, IntMode::Local) &&
                        last.dst == a.value) {
                        const IntFusedDivision kind = op == kOpMod ? IntFusedDivision::ModToReg
                                                                   : IntFusedDivision::DivToReg;
                        last.code = static_cast<u16>(
                            IntArithDivisionCode(kOpPlus, IntMode::Local, IntMode::Local, kind) +
                            last.code);
                        last.alt = static_cast<u32>(b.value);
                        last.reciprocal = IntReciprocal(b.value);
                        ++top_;
                        return {IntMode::Reg, last.dst};
                    }
                }
                const u16 base = op == kOpDiv ? kIntDivConst : kIntModConst;
                const IntOperand r = Emit(static_cast<u16>(base + static_cast<u8>(a.mode)),
                                          a.value, b.value, nullptr);
                code_.ops.back().reciprocal = IntReciprocal(b.value);
                return r;
            }
            return Emit(IntBinaryCode(op, a.mode, b.mode), a.value, b.value, nullptr);
        }
        if (op == kOpNot && n->child) {
            const IntOperand a = Compile(n->child);
            Release(a);
            return Emit(static_cast<u16>(kIntNot + static_cast<u8>(a.mode)), a.value, 0, nullptr);
        }
        if (IsIntMember(n)) return Emit(kIntMember, n->value, 0, nullptr);
        if (IsLocalListItem(n)) {
            const IntOperand index = Compile(n->child->next);
            Release(index);
            const IntOperand item =
                Emit(static_cast<u16>(kIntListItem + static_cast<u8>(index.mode)),
                     n->child->value, index.value, nullptr);
            code_.ops.back().target = n->builtin->signature[0] == 'o' ? kTypeObject : kTypeInt;
            return item;
        }
        if (op == kNodeScriptCall && ArgumentsAreValues(n)) return CompileCall(n, body_);
        return Emit(kIntSub, 0, 0, n);
    }

    // A call whose arguments run no other code: they are computed first (in registers where
    // they need one) and read from where they are as the call pushes them. Nothing runs
    // between them, so they read what the tree walk reads.
    // With `fuse`, a single argument that an operator computes last is one operation with
    // the call (see IntCallOfCode).
    IntOperand CompileCall(const ScriptNode* call, bool fuse) {
        const size_t first = code_.args.size();
        size_t opsBefore = code_.ops.size();
        for (const ScriptNode* arg = call->child; arg; arg = arg->next) {
            opsBefore = code_.ops.size();
            IntOperand x = Compile(arg);
            // Only a local itself passes its whole slot; a value computed from one (its
            // parentheses) passes the int, as the tree walk does.
            if (x.mode == IntMode::Local && OpOf(arg) != kNodeLocal) x = InRegister(x);
            code_.args.push_back(IntArgument{x.mode, x.value});
        }
        if (fuse && code_.args.size() == first + 1 && code_.ops.size() > opsBefore) {
            IntOperation& last = code_.ops.back();
            const IntArgument& only = code_.args[first];
            if (only.mode == IntMode::Reg && last.dst == only.value &&
                last.code < IntBinaryCode(kOpDiv, IntMode::Local, IntMode::Local)) {
                // The register keeps the argument, then the call's value, as with kIntCall.
                last.code = static_cast<u16>(last.code + kIntCallsOf);
                last.node = call;
                last.target = static_cast<u32>(call->value);
                last.alt = static_cast<u32>(first);
                return {IntMode::Reg, last.dst};
            }
        }
        for (size_t k = code_.args.size(); k > first; --k)
            Release(IntOperand{code_.args[k - 1].mode, code_.args[k - 1].value});
        const IntOperand result = Emit(kIntCall, static_cast<s32>(first),
                                       static_cast<s32>(code_.args.size() - first), call);
        code_.ops.back().target = static_cast<u32>(call->value);
        return result;
    }

    // The two operands of a binary operator, left first.
    void CompilePair(const ScriptNode* left, const ScriptNode* right, IntOperand& a,
                     IntOperand& b) {
        a = Compile(left);
        // The tree reads a local before it evaluates the right side: keep its value then.
        if (a.mode == IntMode::Local && RunsOtherCode(right)) a = InRegister(a);
        b = Compile(right);
    }

    IntOperand InRegister(IntOperand a) {
        if (a.mode == IntMode::Reg) return a;
        return Emit(static_cast<u16>(kIntMove + static_cast<u8>(a.mode)), a.value, 0, nullptr);
    }

    // Whether the operations from `first` on evaluate other nodes.
    bool EvaluatedOthers(size_t first) const {
        for (size_t k = first; k < code_.ops.size(); ++k)
            if (code_.ops[k].code == kIntSub || IsIntCall(code_.ops[k].code)) return true;
        return false;
    }

    // An operation that makes no value (a statement's own). When the statement evaluated
    // other nodes (from the operation `first` on), what they left behind is released first,
    // unless the statement returns.
    void EmitStatement(u16 code, s32 a, s32 b, size_t first) {
        // A return leaves them to the caller's statement, which releases its own.
        const bool returns = code >= kIntReturn && code <= kIntReturnVoid;
        if (!returns && EvaluatedOthers(first))
            code_.ops.push_back(IntOperation{kIntReleaseTemps, 0, false, 0, 0, 0, nullptr});
        code_.ops.push_back(IntOperation{code, 0, false, a, b, 0, nullptr});
    }

private:
    IntOperand Emit(u16 code, s32 a, s32 b, const ScriptNode* node) {
        if (top_ >= kMaxIntRegisters) fits_ = false;
        const u8 dst = static_cast<u8>(top_ < kMaxIntRegisters ? top_ : 0);
        ++top_;
        code_.ops.push_back(IntOperation{code, dst, false, a, b, 0, node});
        return {IntMode::Reg, dst};
    }
    void Release(IntOperand x) {
        if (x.mode == IntMode::Reg) --top_;
    }

    IntCode& code_;
    bool body_;
    int top_ = 0;
    bool fits_ = true;
};

bool IsLocal(const ScriptNode* n) {
    return n && (n->kind == NodeKind::Local || n->kind == NodeKind::LocalTarget);
}

bool IsIntMemberTarget(const ScriptNode* n) {
    return n && (n->kind == NodeKind::Member || n->kind == NodeKind::MemberTarget) &&
           IsIntValueType(n->varType);
}

// A string constant or a string variable.
bool IsStringValue(const ScriptNode* n) {
    if (!n || n->kind == NodeKind::StringConstant) return n != nullptr;
    const bool member = n->kind == NodeKind::Member || n->kind == NodeKind::MemberTarget;
    return n->varType == kTypeString && (IsLocal(n) || member);
}

// The type of an appended value when it is known to be an int or an object without running
// anything; kTypeUnknown otherwise (a script call's type is its class's, known at run time).
u8 AppendedIntType(const ScriptNode* n) {
    switch (n->kind) {
        case NodeKind::IntConstant:
            return kTypeInt;
        case NodeKind::Local:
        case NodeKind::LocalTarget:
        case NodeKind::Member:
        case NodeKind::MemberTarget:
            return IsIntValueType(n->varType) ? n->varType : static_cast<u8>(kTypeUnknown);
        case NodeKind::BuiltinCall: {
            const u8 t = InfoOf(n->builtin).result;
            return IsIntValueType(t) ? t : static_cast<u8>(kTypeUnknown);
        }
        default:
            return kTypeUnknown;
    }
}

// The statement a jump goes to: the node after a target, or the target itself.
struct Jump {
    size_t op;  // the jump operation
    const ScriptNode* to;
};

// Compiles one statement into the body's operations; false when it is not one of those the
// code runs itself.
bool CompileStatement(const ScriptNode* n, IntCode& code, std::vector<Jump>& jumps) {
    IntCompiler c(code, true);
    if (n->kind == NodeKind::ScriptCall) {
        if (!ArgumentsAreValues(n)) return false;
        // The call leaves the statement's value; what it made (a string it answered) goes
        // with the statement.
        c.CompileCall(n, false);
        code.ops.back().code = kIntCallStatement;
        code.ops.push_back(IntOperation{kIntReleaseTemps, 0, false, 0, 0, 0, nullptr});
        return c.Fits();
    }
    if (n->kind != NodeKind::BuiltinCall) {
        code.ops.push_back(IntOperation{kIntNop, 0, false, 0, 0, 0, nullptr});
        return true;
    }
    const size_t first = code.ops.size();
    const auto modeOf = [](IntOperand x) { return static_cast<u8>(x.mode); };
    switch (OpOf(n)) {
        case kOpIf: {
            if (!n->child) return false;
            const ScriptNode* t = n->child->next ? n->child->next->target : nullptr;
            const ScriptNode* cond = SkipParentheses(n->child);
            const FastOp op = OpOf(cond);
            if (op >= kOpEq && op <= kOpLe && cond->child && cond->child->next) {
                // The comparison and the jump as one operation.
                IntOperand a, b;
                c.CompilePair(cond->child, cond->child->next, a, b);
                c.EmitStatement(IntJumpCode(op, a.mode, b.mode), a.value, b.value, first);
                jumps.push_back(Jump{code.ops.size() - 1, t ? t->next : nullptr});
                return c.Fits();
            }
            const IntOperand v = c.Compile(cond);
            c.EmitStatement(static_cast<u16>(kIntJumpIfZero + modeOf(v)), v.value, 0, first);
            jumps.push_back(Jump{code.ops.size() - 1, t ? t->next : nullptr});
            return c.Fits();
        }
        case kOpJump: {
            const ScriptNode* op = n->child;
            while (op && op->next)
                op = op->next;
            const ScriptNode* t = op ? op->target : nullptr;
            c.EmitStatement(kIntJump, 0, 0, first);
            jumps.push_back(Jump{code.ops.size() - 1, t ? t->next : nullptr});
            return true;
        }
        case kOpLoopBack:
            c.EmitStatement(kIntJump, 0, 0, first);
            jumps.push_back(Jump{code.ops.size() - 1, n->child ? n->child->target : nullptr});
            return true;
        case kOpNothing:
            c.EmitStatement(kIntNop, 0, 0, first);
            return true;
        case kOpAssignInt: {
            if (IsIntMemberTarget(n->child) && n->child->next) {
                const IntOperand v = c.Compile(n->child->next);
                c.EmitStatement(static_cast<u16>(kIntStoreMember + modeOf(v)), n->child->value,
                                v.value, first);
                return c.Fits();
            }
            if (!IsLocal(n->child) || !n->child->next) return false;
            const IntOperand v = c.Compile(n->child->next);
            const u16 lastCode = code.ops.size() > first ? code.ops.back().code : kIntEnd;
            const bool binary = lastCode < kIntBinaryCodes;
            const bool constDivision = lastCode >= kIntDivConst && lastCode < kIntDivConstToLocal;
            const bool arithDivision =
                lastCode >= kIntArithDivisions && lastCode < kIntArithDivisionsToLocal;
            if (v.mode == IntMode::Reg && (binary || constDivision || arithDivision) &&
                code.ops.back().dst == v.value && !c.EvaluatedOthers(first)) {
                // The operator's result goes straight to the local.
                IntOperation& last = code.ops.back();
                last.code = static_cast<u16>(
                    lastCode + (binary          ? kIntBinaryCodes
                                : constDivision ? kIntToLocalOfConstDivision
                                                : kIntArithDivisionsToLocal - kIntArithDivisions));
                last.target = static_cast<u32>(n->child->value);
                return c.Fits();
            }
            c.EmitStatement(static_cast<u16>(kIntStoreLocal + modeOf(v)), n->child->value,
                            v.value, first);
            return c.Fits();
        }
        case kOpInc:
        case kOpDec:
            if (!IsLocal(n->child)) return false;
            c.EmitStatement(OpOf(n) == kOpInc ? kIntIncLocal : kIntDecLocal, n->child->value, 0,
                            first);
            return true;
        case kOpReturnInt: {
            if (!n->child) return false;
            const IntOperand v = c.Compile(n->child);
            if (v.mode == IntMode::Reg && code.ops.size() > first &&
                code.ops.back().code < kIntBinaryCodes && code.ops.back().dst == v.value) {
                // The operator and the return as one operation (what the statement evaluated
                // is left to the caller's statement, as a return leaves it).
                code.ops.back().code =
                    static_cast<u16>(code.ops.back().code + kIntBinaryReturns);
                return c.Fits();
            }
            c.EmitStatement(static_cast<u16>(kIntReturn + modeOf(v)), v.value, 0, first);
            return c.Fits();
        }
        case kOpReturnVoid:
            c.EmitStatement(kIntReturnVoid, 0, 0, first);
            return true;
        case kOpAssignStr:
        case kOpAssignIntStr:
            c.EmitStatement(kIntStringStatement, 0, 0, first);
            code.ops.back().node = n;
            return true;
        case kOpAppend: {
            const ScriptNode* list = n->child;
            const ScriptNode* value = list ? list->next : nullptr;
            if (IsStringValue(value)) {
                c.EmitStatement(kIntStringStatement, 0, 0, first);
                code.ops.back().node = n;
                return true;
            }
            if (!IsListLocal(list) || !value) return false;
            const u8 type = AppendedIntType(value);
            if (type == kTypeUnknown) return false;
            const IntOperand v = c.Compile(value);
            c.EmitStatement(static_cast<u16>(kIntAppend + modeOf(v)), list->value, v.value, first);
            code.ops.back().target = type;
            return c.Fits();
        }
        default:
            return false;
    }
}

bool IsJumpCompare(u16 code) {
    return code >= IntJumpCode(kOpEq, IntMode::Local, IntMode::Local) &&
           code <= IntJumpCode(kOpLe, IntMode::Reg, IntMode::Reg);
}

bool IsJump(u16 code) {
    return code == kIntJump || (code >= kIntJumpIfZero && code < kIntJumpIfZero + 3) ||
           IsJumpCompare(code);
}

// An operation that only computes ints into registers, locals and members: it cannot jump,
// leave, run other code or stop the thread.
bool OnlyComputes(u16 code) {
    return code < 2 * kIntBinaryCodes || (code >= kIntNot && code < kIntSub) ||
           (code >= kIntStoreLocal && code <= kIntDecLocal) || code == kIntNop ||
           code == kIntMember || (code >= kIntStoreMember && code < kIntStoreMember + 3) ||
           (code >= kIntDivConst && code < kIntEnd) ||
           (code >= kIntArithDivisions && code < kIntBinaryReturns);
}

// A block is cut after this many statements, so that its count stays far below
// kIntCountAlwaysChecks.
constexpr u16 kMaxBlockStatements = 256;

// The fast form of a compiled body (see IntCode::fast), and the counts of `ops`.
void MakeFastCode(IntCode& code) {
    std::vector<IntOperation>& ops = code.ops;
    const size_t end = ops.size() - 1;  // kIntEnd
    std::vector<bool> entered(ops.size());
    for (const IntOperation& op : ops)
        if (IsJump(op.code)) entered[op.target] = true;
    std::vector<IntOperation>& fast = code.fast;
    fast = ops;
    std::vector<size_t> headOf(ops.size());
    size_t head = 0;
    bool closed = true;
    for (size_t k = 0; k < end; ++k) {
        fast[k].count = 0;
        if (ops[k].statement) {
            if (closed || entered[k] || fast[head].count >= kMaxBlockStatements) head = k;
            ++fast[head].count;
            closed = false;
        }
        if (!OnlyComputes(ops[k].code)) closed = true;
        headOf[k] = head;
    }
    for (size_t k = 0; k < end; ++k)
        ops[k].count = !ops[k].statement ? 0 : headOf[k] == k ? kIntCountAlwaysChecks : 1;
    // A statement of one operation at k.
    const auto single = [&](size_t k) {
        return k < end && ops[k].statement && (k + 1 == end || ops[k + 1].statement);
    };
    // The jump at k to a loop's test: the test made part of it, which the jump's block counts.
    const auto loop = [&](size_t k, IntOperation& into) {
        const u32 t = ops[k].target;
        if (!single(t) || !IsJumpCompare(ops[t].code)) return false;
        const int pairs = ops[t].code - IntJumpCode(kOpEq, IntMode::Local, IntMode::Local);
        const auto op = static_cast<FastOp>(kOpEq + pairs / 9);
        const auto a = static_cast<IntMode>(pairs % 9 / 3);
        const auto b = static_cast<IntMode>(pairs % 3);
        if (&into == &fast[k]) {
            into.code = IntLoopCode(op, a, b);
        } else {
            // The local increased just before: the loop's test must compare it.
            if (a != IntMode::Local || ops[t].a != into.a) return false;
            into.code = IntIncLoopCode(op, b);
        }
        into.a = ops[t].a;
        into.b = ops[t].b;
        into.target = ops[t].target;
        into.alt = t + 1;
        ++fast[headOf[k]].count;
        return true;
    };
    for (size_t k = 0; k < end; ++k) {
        if (!single(k) || ops[k].code != kIntJump) continue;
        // `local++; jump` in one block: the increase, the jump and the test as one operation.
        if (k > 0 && single(k - 1) && ops[k - 1].code == kIntIncLocal && headOf[k] != k &&
            loop(k, fast[k - 1]))
            continue;
        loop(k, fast[k]);
    }
}

// The body's code; empty when it cannot be compiled.
void CompileBody(const ScriptNode* head, IntCode& code) {
    std::unordered_map<const ScriptNode*, size_t> index;  // statement -> its place
    std::vector<const ScriptNode*> chain;
    for (const ScriptNode* n = head; n; n = n->next) {
        if (!index.emplace(n, chain.size()).second) return;  // loops on itself
        chain.push_back(n);
    }
    std::vector<Jump> jumps;
    for (const ScriptNode* n : chain) {
        const size_t first = code.ops.size();
        const size_t firstJump = jumps.size();
        if (!CompileStatement(n, code, jumps)) {
            code.ops.resize(first);
            jumps.resize(firstJump);
            code.ops.push_back(IntOperation{kIntSlow, 0, false, 0, 0, 0, n});
        }
        code.ops[first].statement = true;
        for (size_t k = first; k < code.ops.size(); ++k)
            code.ops[k].at = n;
        n->runPc = static_cast<u32>(first);
    }
    const size_t end = code.ops.size();
    code.ops.push_back(IntOperation{kIntEnd, 0, false, 0, 0, 0, nullptr});
    for (const Jump& j : jumps) {
        if (j.to && !index.count(j.to)) {
            code.ops.clear();  // a jump out of the body: walked statement by statement
            return;
        }
        code.ops[j.op].target = static_cast<u32>(j.to ? j.to->runPc : end);
    }
    MakeFastCode(code);
}

}  // namespace

const IntCode* CompileBodyCode(const ScriptVarTable& vars) {
    if (!vars.body) return nullptr;
    auto made = std::make_unique<IntCode>();
    made->head = vars.body;
    made->vars = &vars;
    CompileBody(vars.body, *made);
    made->plain = true;
    for (const IntOperation& op : made->ops)
        if (op.code == kIntReleaseTemps || op.code == kIntCallStatement || op.code == kIntSlow)
            made->plain = false;
    const IntCode* code = made.get();
    vars.runNote = std::move(made);
    return code->ops.empty() ? nullptr : code;
}

const IntCode* CompileIntCode(const ScriptNode* root) {
    const FastOp op = OpOf(root);
    if (!IsBinaryIntOp(op) && op != kOpNot && op != kOpNull) return nullptr;
    auto made = std::make_unique<IntCode>();
    IntCompiler compiler(*made, false);
    const IntOperand result = compiler.InRegister(compiler.Compile(root));
    made->result = static_cast<u8>(result.value);
    // Too many registers: noted empty, so that the tree walk runs it.
    if (!compiler.Fits()) made->ops.clear();
    const IntCode* code = made.get();
    root->runNote = std::move(made);
    return code->ops.empty() ? nullptr : code;
}
