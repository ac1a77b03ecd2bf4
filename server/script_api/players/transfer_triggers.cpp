/*
 * Two thin senders share one helper, which packs the player's serial and a flag as the trigger's
 * parameters, in that order.
 */
#include "server/script_api/players/transfer_triggers.h"

#include "script/language/trigger_table.h"
#include "script/runtime/triggers.h"
#include "server/world/players/player.h"

namespace {
// A null object or player fires nothing and answers 1, which callers read as not refused.
int FireTransfer(CItem* object, CPlayer* player, int trigger, int flag) {
    if (!object || !player) return 1;
    ScriptTriggerArgs args;
    args.params = {TriggerValue::Obj(player->GetSerial()), TriggerValue::Int(flag)};
    return sendTrigger(object, trigger, args);
}
}  // namespace

int SendTransferResponse(CItem* object, CPlayer* player) {
    return FireTransfer(object, player, kTriggerTransResponse, 0);
}

int SendTransferAccountCheck(CItem* object, CPlayer* player) {
    return FireTransfer(object, player, kTriggerTransAccountCheck, 1);
}
