/*
 * Serves the course-pin packet, which both passes the right to edit a map's course around and
 * carries the edits. The map stores its editor's serial, 0 meaning nobody, and that field decides
 * each request: asking takes or gives back the right, and other actions need it.
 */
#include "server/net/requests/map_requests.h"

#include "core/packet_reader.h"
#include "server/net/packets/map_packets.h"
#include "server/net/requests/player_requests.h"
#include "server/net/senders/player_senders.h"
#include "server/world/items/item_kinds.h"
#include "server/world/objects/object_manager.h"
#include "server/world/players/player.h"
#include "server/world/players/player_registry.h"

void HandleCoursePin(CPlayer& player, PacketReader& packet) {
    u32 serial = 0;
    u8 action = 0, pin = 0;
    u16 x = 0, y = 0;
    if (!packet.ReadLong(serial) || !packet.ReadByte(action) || !packet.ReadByte(pin) ||
        !packet.ReadShort(x) || !packet.ReadShort(y))
        return;
    CItem* found = g_objectManager.FindNear(player, serial, kRequestRadius);
    CMapItem* map = found ? found->AsMap() : nullptr;
    if (!map) return;
    // Done before the action is looked at; otherwise the serial of a player who is gone would keep
    // everyone else from editing.
    const CPlayer* editor = FindLivePlayerBySerial(map->GetCourseEditor());
    if (!editor || !editor->IsLoggedIn()) map->SetCourseEditor(0);
    const u32 me = player.GetSerial();
    if (action == static_cast<u8>(CoursePinAction::kAskToEdit)) {
        if (map->GetCourseEditor() == 0) {
            map->SetCourseEditor(me);
            // The 1 tells the client that editing begins; the same action with 0 below tells it
            // that editing ends.
            SendCoursePin(player, serial, static_cast<u8>(CoursePinAction::kEditing), 1, 0, 0);
        } else if (map->GetCourseEditor() == me) {
            map->SetCourseEditor(0);
            SendCoursePin(player, serial, static_cast<u8>(CoursePinAction::kEditing), 0, 0, 0);
        } else {
            SendCoursePin(player, serial, static_cast<u8>(CoursePinAction::kEditRefused), 0, 0,
                          0);
        }
        return;
    }
    if (map->GetCourseEditor() != me) return;
    // Only a change the course took goes out, so the other windows stay in step with it.
    if (map->EditCourse(action, pin, static_cast<s16>(x), static_cast<s16>(y)))
        SendCoursePinAround(*map, player, action, pin, x, y);
}
