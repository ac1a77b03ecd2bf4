#pragma once
// The world-editing protocol as an editing client speaks it to the real world: an editor in
// god mode on the in-process link, requests framed as the client sends them, replies read
// back from its connection. Requests are built here byte by byte from the layouts (header
// big-endian, data little-endian), not with the server's own builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/admin/editor_commands.h"
#include "server/admin/editor_protocol.h"
#include "server/admin/god_mode_packets.h"
#include "server/admin/staff_gate.h"
#include "server/area/resource_bank.h"
#include "core/packet_reader.h"
#include "server/net/requests/packet_framer.h"
#include "server/world/resources/resource_type.h"
#include "tests/server/net/packet_test_support.h"
#include "tests/server/script_api/builtin_script_fixture.h"

// Little-endian data of a request.
class LeData {
public:
    LeData& U8(u32 v) {
        bytes.push_back(u8(v));
        return *this;
    }
    LeData& U16(u32 v) { return U8(v).U8(v >> 8); }
    LeData& U32(u32 v) { return U16(v).U16(v >> 16); }
    LeData& Text(const std::string& t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        return *this;
    }
    std::vector<u8> bytes;
};

// 0x79: sub-command, b, w, L.
inline std::vector<u8> AdminQuery(u8 sub, u8 b = 0, u16 w = 0, u32 L = 0) {
    return {0x79, sub, b, u8(w >> 8), u8(w), u8(L >> 24), u8(L >> 16), u8(L >> 8), u8(L)};
}

// 0x87, 0x8A, 0x96: sub-command, u16 a, u16 data length, data.
inline std::vector<u8> ValueRequest(u8 id, u8 sub, u16 a, const std::vector<u8>& data = {}) {
    const size_t length = 8 + data.size();
    std::vector<u8> p = {id,    u8(length >> 8),     u8(length), sub, u8(a >> 8), u8(a),
                         u8(data.size() >> 8), u8(data.size())};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// A reply's little-endian u16 / u32 at an offset.
inline u32 Le16(const std::vector<u8>& p, size_t at) {
    return at + 2 <= p.size() ? u32(p[at] | p[at + 1] << 8) : 0xDEAD;
}
inline u32 Le32(const std::vector<u8>& p, size_t at) {
    return at + 4 <= p.size() ? Le16(p, at) | Le16(p, at + 2) << 16 : 0xDEADBEEF;
}
// A 0x8A / 0x96 reply's header value and data.
inline u32 ReplyValue(const std::vector<u8>& p) {
    return u32(p[4] << 8 | p[5]);
}
inline std::vector<u8> ReplyData(const std::vector<u8>& p) {
    return std::vector<u8>(p.begin() + 8, p.end());
}

// Packets as hex, " | " between them.
inline std::string Hex(const std::vector<std::vector<u8>>& packets) {
    std::string out;
    for (const auto& p : packets)
        out += (out.empty() ? "" : " | ") + ToHex(p);
    return out;
}

class EditorTest : public BuiltinScriptTest {
protected:
    void SetUp() override {
        BuiltinScriptTest::SetUp();
        editor = Player("Ed", 20, 20);
        ConnectInProcess(editor);
        editor->SetFlagWord(kPlayerGodRights | kPlayerEditing);
        ResetStaffGateLog();
        ResetEditBuffers();
        ResetEditLock();
        g_resourceBankManager.RemoveAllBanks();
        Received(editor);
    }
    void TearDown() override {
        g_resourceBankManager.RemoveAllBanks();
        g_resourceBankManager.spawningEnabled = true;
        g_resourceBankManager.fastSpawning = false;
        ResetEditBuffers();
        ResetEditLock();
        BuiltinScriptTest::TearDown();
    }
    // The request from the player as the client sends it, through the staff gate; the
    // editing replies the player then reads.
    std::vector<std::vector<u8>> Send(const std::vector<u8>& request, FakePlayer* from = nullptr) {
        FakePlayer* who = from ? from : editor;
        CUserSock* s = static_cast<CUserSock*>(who->GetConnection());
        std::copy(request.begin(), request.end(), s->buffer);
        s->received = u32(request.size());
        FrameUserSockInput(*s);
        return EditingReplies(who);
    }
    // The same straight to the request's handler, past the gate: only one player holds the
    // in-process link, and some cases need several editors.
    std::vector<std::vector<u8>> Direct(const std::vector<u8>& request, FakePlayer* from) {
        const bool variable = request[0] != 0x79 && request[0] != 0x7E;
        PacketReader reader(request.data(), request.size(), variable ? 3 : 1);
        FindGodModeHandler(request[0])(*from, reader);
        return EditingReplies(from);
    }
    // Another editor on a connection of its own.
    FakePlayer* OtherEditor(const char* name) {
        FakePlayer* p = Player(name, 22, 22);
        p->SetFlagWord(kPlayerGodRights | kPlayerEditing);
        Received(p);
        return p;
    }
    // The replies of the editing protocol among what the player received.
    static std::vector<std::vector<u8>> EditingReplies(CPlayer* player) {
        std::vector<std::vector<u8>> out;
        for (auto& p : Received(player))
            if (p[0] == 0x7A || p[0] == 0x7F || p[0] == 0x8A || p[0] == 0x96) out.push_back(std::move(p));
        return out;
    }
    // Adds `count` resource types (numbers 1..count).
    static void AddResourceTypes(int count) {
        for (int i = 0; i < count; ++i) {
            auto* type = new CResourceType;
            type->SetNumber(GetResourceTypes().AllocNumber());
            type->SetInternalName(("res" + std::to_string(i)).c_str());
            GetResourceTypes().Add(type);
        }
    }
    // A bank over the rectangle; its index.
    static CResourceBank* AddBank(const char* name, int x1, int y1, int x2, int y2) {
        g_resourceBankManager.AddBank(new CResourceBank(name, x1, y1, x2, y2));
        for (CResourceBank* b : g_resourceBankManager.Banks())
            if (std::string(b->GetName()) == name) return b;
        return nullptr;
    }

    FakePlayer* editor = nullptr;
};
