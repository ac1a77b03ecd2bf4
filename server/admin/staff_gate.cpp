/*
 * Answers whether a player holds a staff role and logs refusals at a limited rate. StaffGateOpens
 * asks HoldsStaffRole, which tests the link before it looks at a flag; when the answer is no, the
 * player's record decides between a log line and a silent count. The records, one per refused
 * serial, are the only state and stay until ResetStaffGateLog.
 */
#include "server/admin/staff_gate.h"

#include <cstdio>
#include <unordered_map>

#include "core/log_sink.h"
#include "platform/clock.h"
#include "server/net/connection/socket.h"
#include "server/world/players/player.h"

namespace {

constexpr u32 kRefusalLogIntervalMs = 1000;

struct RefusalRecord {
    u32 lastLoggedMs = 0;
    u32 unlogged = 0;
    // Separates a player never logged from one logged when the clock stood at 0.
    bool logged = false;
};

std::unordered_map<u32, RefusalRecord>& Refusals() {
    static std::unordered_map<u32, RefusalRecord> refusals;
    return refusals;
}

}  // namespace

const char* StaffRoleName(StaffRole role) {
    switch (role) {
        case StaffRole::kGodRights:
            return "god rights";
        case StaffRole::kGodMode:
            return "god mode";
        case StaffRole::kGodModeGameMaster:
            return "god mode and game master";
        case StaffRole::kCounselor:
            return "counselor or game master";
        case StaffRole::kGameMaster:
            return "game master";
    }
    return "staff";
}

bool IsOnInProcessLink(const CPlayer& player) {
    const PlayerConnection* connection = player.GetConnection();
    // The local socket may be missing or be of another kind, so both are ruled out before the
    // connections are compared.
    return connection != nullptr && LocalUserSock != nullptr && LocalUserSock->IsLocalLink() &&
           connection == static_cast<const PlayerConnection*>(LocalUserSock);
}

bool HoldsStaffRole(const CPlayer& player, StaffRole role) {
    if (!IsOnInProcessLink(player)) return false;
    switch (role) {
        case StaffRole::kGodRights:
            return player.HasGodRights();
        case StaffRole::kGodMode:
            return player.IsEditing();
        case StaffRole::kGodModeGameMaster:
            return player.IsEditing() && player.IsGameMaster();
        case StaffRole::kCounselor:
            return player.IsCounselor() || player.IsGameMaster();
        case StaffRole::kGameMaster:
            return player.IsGameMaster();
    }
    return false;
}

bool StaffGateOpens(const CPlayer& player, StaffRole role, const char* request) {
    if (HoldsStaffRole(player, role)) return true;
    RefusalRecord& record = Refusals()[player.GetSerial()];
    const u32 now = platform::NowMs();
    // The unsigned difference stays right when the clock wraps: last 4294967000 and now 200 give
    // 496 ms, still within the interval.
    if (record.logged && now - record.lastLoggedMs < kRefusalLogIntervalMs) {
        ++record.unlogged;
        return false;
    }
    char text[256];
    int n = std::snprintf(text, sizeof text, "refused %s: needs %s (serial %u, %s link)",
                          request ? request : "request", StaffRoleName(role), player.GetSerial(),
                          IsOnInProcessLink(player) ? "in-process" : "network");
    // snprintf returns the length it wanted, so the count of silent refusals is added only when
    // the first part fitted whole.
    if (record.unlogged > 0 && n > 0 && static_cast<size_t>(n) < sizeof text) {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "; %u more refused since",
                      record.unlogged);
    }
    record.logged = true;
    record.lastLoggedMs = now;
    record.unlogged = 0;
    GetLogSink().Log(player.GetAccountKey(), static_cast<u8>(player.GetCharacterKey()),
                     player.GetSerial(), player.GetRealName(), "godcommand", "warning", text);
    return false;
}

void ResetStaffGateLog() {
    Refusals().clear();
}
